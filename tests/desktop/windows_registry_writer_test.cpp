// The registry writer against a recording stand-in of the registry: the calls, their
// arguments and order, and what stays written when a call fails.
#include "registry_file_type.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Defines the registry functions the writer calls, so that each call is logged and acts on a map
// in memory. An HKEY is here a pointer to one of these key records, which remembers its full path
// and whether it is still open. The fixture points a global at its own fake registry before a test
// and clears it afterwards, so the functions may only be called in between. Tests then compare the
// log, the keys left in the map and the open handles, with a chosen create or set made to fail.
struct FakeRegistryKey {
    std::string path;  // below HKEY_CLASSES_ROOT, parts joined by '\'
    bool open = true;
};

namespace {

struct StoredKey {
    std::string keyClass;
    // Empty means that no default value was ever set, which is not the same as an empty string.
    std::optional<std::string> value;
};

// The registry as the writer leaves it, and every call in order.
struct FakeRegistry {
    // Sorted by path, so a list of keys taken from it comes in path order and not in the order of
    // creation.
    std::map<std::string, StoredKey> keys;
    std::vector<std::string> calls;
    // The pointers keep each handle at a fixed address while the vector grows. Closed handles stay
    // in it, so a second close or a late use can still be noticed.
    std::vector<std::unique_ptr<FakeRegistryKey>> handles;
    // An empty string matches none of the keys the tests create, so it means that no call is made
    // to fail.
    std::string failCreateOf;  // a key path whose creation fails
    std::string failSetOf;     // a key path whose value cannot be set

    // Counts what was created and not closed; the root key is not in the list and so never counts.
    int OpenHandles() const {
        int count = 0;
        for (const auto& handle : handles) count += handle->open ? 1 : 0;
        return count;
    }
};

FakeRegistry* registry = nullptr;
// The root's empty path makes a key directly below it appear under its bare name, without a
// leading backslash.
FakeRegistryKey classesRoot{"", true};

// "shell" below "Bitloom.info" gives "Bitloom.info\shell".
std::string Below(HKEY parent, const std::string& name) {
    return parent->path.empty() ? name : parent->path + "\\" + name;
}

}  // namespace

HKEY const HKEY_CLASSES_ROOT = &classesRoot;

// The call is logged before it can fail, so the failing call appears in the log too. Wrong
// arguments do not make it fail; they mark the log line, which then no longer matches what a test
// expects.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, void* securityAttributes, HKEY* result, DWORD* disposition) {
    const std::string path = Below(key, subKey);
    const bool asThePartSays = reserved == 0 && options == REG_OPTION_NON_VOLATILE &&
                               access == KEY_ALL_ACCESS && securityAttributes == nullptr &&
                               disposition != nullptr && (key == HKEY_CLASSES_ROOT || key->open);
    registry->calls.push_back("create " + path + " class '" + keyClass + "'" +
                              (asThePartSays ? "" : " WITH WRONG ARGUMENTS"));
    // Returns before a key or handle is added and leaves *result untouched, so the caller has
    // nothing to close.
    if (path == registry->failCreateOf) return ERROR_ACCESS_DENIED;
    // A key that already exists keeps its class and value, just as the real function opens an
    // existing key. Running the registration twice depends on this.
    registry->keys.try_emplace(path, StoredKey{keyClass, std::nullopt});
    // Each create gives a new handle, even for a path that is already open, and each one needs its
    // own close.
    registry->handles.push_back(std::make_unique<FakeRegistryKey>(FakeRegistryKey{path, true}));
    *result = registry->handles.back().get();
    *disposition = 1;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
    const auto* text = reinterpret_cast<const char*>(data);
    // The length counts the terminating zero, which must be there.
    const bool asThePartSays = valueName == nullptr && reserved == 0 && type == REG_SZ &&
                               size > 0 && text[size - 1] == '\0' && key->open;
    // Leaves out the terminating zero. A size of 0 is caught first, because size - 1 would wrap
    // around to a huge length.
    const std::string value(text, size > 0 ? size - 1 : 0);
    registry->calls.push_back("set " + key->path + " '" + value + "'" +
                              (asThePartSays ? "" : " WITH WRONG ARGUMENTS"));
    // The key itself was created earlier and stays, only without the new value.
    if (key->path == registry->failSetOf) return ERROR_ACCESS_DENIED;
    registry->keys[key->path].value = value;
    return ERROR_SUCCESS;
}

// Closing twice still succeeds but is logged with "AGAIN", which the failure tests search for.
LONG RegCloseKey(HKEY key) {
    registry->calls.push_back("close " + key->path + (key->open ? "" : " AGAIN"));
    key->open = false;
    return ERROR_SUCCESS;
}

namespace bitloom {
namespace {

class WindowsRegistryWriterTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for every test, so each starts with an empty fake.
    void SetUp() override { registry = &fake; }
    void TearDown() override { registry = nullptr; }

    Result<void> Register(const std::string& programPath) {
        // The writer is local and is gone when this returns, so closes made by its destructor are
        // in the log before a test reads it.
        WindowsRegistryWriter writer(programPath);
        return RegisterFileType(writer, InfoFileAssociation());
    }
    // The message of a registration that must fail.
    std::string Failure(const std::string& programPath) {
        const Result<void> registered = Register(programPath);
        // Matches no expected message, so an unexpected success shows up as a readable difference.
        if (registered) return "(no failure)";
        return registered.error().message;
    }

    FakeRegistry fake;
};

const std::string kPath = "C:\\Tools\\Bitloom.exe";

TEST_F(WindowsRegistryWriterTest, WritesTheKeysInTheOrderOfTheTwoWriters) {
    EXPECT_TRUE(Register(kPath));
    // The icon key is closed as soon as its value is set, while the other four type keys stay open
    // until the end and are closed parent first. The shell key has a create but no set, because it
    // carries no default value.
    const std::vector<std::string> expected = {
        "create .info class 'Amiga Icon File'",
        "set .info 'Bitloom.info'",
        "close .info",
        "create Bitloom.info class 'Amiga Icon File'",
        "set Bitloom.info 'Amiga Icon File'",
        "create Bitloom.info\\DefaultIcon class 'Amiga Icon File'",
        "set Bitloom.info\\DefaultIcon 'C:\\Tools\\Bitloom.exe,2'",
        "close Bitloom.info\\DefaultIcon",
        "create Bitloom.info\\shell class 'Amiga Icon File'",
        "create Bitloom.info\\shell\\open class 'Amiga Icon File'",
        "set Bitloom.info\\shell\\open '&Open with Bitloom'",
        "create Bitloom.info\\shell\\open\\command class 'Amiga Icon File'",
        "set Bitloom.info\\shell\\open\\command '\"C:\\Tools\\Bitloom.exe\" %1'",
        "close Bitloom.info",
        "close Bitloom.info\\shell",
        "close Bitloom.info\\shell\\open",
        "close Bitloom.info\\shell\\open\\command",
    };
    EXPECT_EQ(fake.calls, expected);
}

TEST_F(WindowsRegistryWriterTest, LeavesTheRegistryAsTheKeyLayoutSays) {
    ASSERT_TRUE(Register(kPath));
    // Equal counts, together with every expected path being found below, rule out additional keys.
    ASSERT_EQ(fake.keys.size(), RegistryKeys(InfoFileAssociation(), kPath).size());
    for (const RegistryKey& key : RegistryKeys(InfoFileAssociation(), kPath)) {
        std::string path;
        for (const std::string& part : key.path) path += (path.empty() ? "" : "\\") + part;
        ASSERT_TRUE(fake.keys.count(path)) << path;
        EXPECT_EQ(fake.keys[path].keyClass, key.keyClass) << path;
        EXPECT_EQ(fake.keys[path].value, key.defaultValue) << path;
    }
    EXPECT_FALSE(fake.keys["Bitloom.info\\shell"].value.has_value());
}

TEST_F(WindowsRegistryWriterTest, RunTwiceWritesTheSameEntries) {
    ASSERT_TRUE(Register(kPath));
    const auto firstKeys = fake.keys;
    const auto firstCalls = fake.calls;
    // Only the log is cleared. The keys stay, so the second run meets a registry that already
    // holds them.
    fake.calls.clear();
    ASSERT_TRUE(Register(kPath));
    EXPECT_EQ(fake.calls, firstCalls);
    EXPECT_EQ(fake.keys.size(), firstKeys.size());
}

TEST_F(WindowsRegistryWriterTest, WithoutWriteAccessTheFirstCreateFailsAndNothingIsWritten) {
    fake.failCreateOf = ".info";
    EXPECT_EQ(Failure(kPath), "Error creating file type key  .info");
    // There is no close in the log, because the failed create gave no handle.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"create .info class 'Amiga Icon File'"});
    EXPECT_TRUE(fake.keys.empty());
}

struct FailureCase {
    std::string name;
    std::string failCreateOf;
    std::string failSetOf;
    std::string message;
    // In path order, as the fake's map gives them: "Bitloom.info\DefaultIcon" comes before
    // "Bitloom.info\shell" because capitals sort before small letters.
    std::vector<std::string> keysLeft;  // keys that exist afterwards
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsRegistryFailureTest : public WindowsRegistryWriterTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WindowsRegistryFailureTest, StopsAtTheFailingCallClosesEveryKeyAndKeepsWhatWasWritten) {
    const FailureCase& c = GetParam();
    fake.failCreateOf = c.failCreateOf;
    fake.failSetOf = c.failSetOf;
    EXPECT_EQ(Failure(kPath), c.message);
    EXPECT_EQ(fake.OpenHandles(), 0);
    std::vector<std::string> keysLeft;
    for (const auto& [path, key] : fake.keys) keysLeft.push_back(path);
    EXPECT_EQ(keysLeft, c.keysLeft);
    // No call after the failing one but the closing of open keys.
    const auto failing =
        std::find_if(fake.calls.begin(), fake.calls.end(), [&](const std::string& call) {
            // A case fills in one of the two names. The empty one gives a text with two blanks in
            // a row, which no log line has. The blank after the path keeps "set Bitloom.info" from
            // also matching "set Bitloom.info\DefaultIcon".
            return call == "create " + c.failCreateOf + " class 'Amiga Icon File'" ||
                   call.rfind("set " + c.failSetOf + " ", 0) == 0;
        });
    // Without this check, a failing call that never happened would put the loop's start beyond the
    // end of the log.
    ASSERT_NE(failing, fake.calls.end());
    for (auto it = failing + 1; it != fake.calls.end(); ++it) {
        EXPECT_EQ(it->rfind("close ", 0), 0u) << *it;
    }
    for (const std::string& call : fake.calls) {
        EXPECT_EQ(call.find("AGAIN"), std::string::npos) << call;
        EXPECT_EQ(call.find("WRONG"), std::string::npos) << call;
    }
}

// A failed create leaves its key out of the expected list, while a failed set leaves the key in.
// So ".info" remains in the ExtensionValue case, but "Bitloom.info" is absent from the TypeKey
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsRegistryFailureTest,
    ::testing::Values(
        FailureCase{
            "ExtensionValue", "", ".info", "Error creating file type key  .info", {".info"}},
        // ".info" points at "Bitloom.info", whose keys stay incomplete.
        FailureCase{"OpenKey",
                    "Bitloom.info\\shell\\open",
                    "",
                    "Error creating file type target key  Bitloom.info",
                    {".info", "Bitloom.info", "Bitloom.info\\DefaultIcon", "Bitloom.info\\shell"}},
        FailureCase{"CommandValue",
                    "",
                    "Bitloom.info\\shell\\open\\command",
                    "Error creating file type target key  Bitloom.info",
                    {".info", "Bitloom.info", "Bitloom.info\\DefaultIcon", "Bitloom.info\\shell",
                     "Bitloom.info\\shell\\open", "Bitloom.info\\shell\\open\\command"}},
        FailureCase{"TypeKey",
                    "Bitloom.info",
                    "",
                    "Error creating file type target key  Bitloom.info",
                    {".info"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(WindowsRegistryWriterTest, WithoutAProgramPathTheTypeKeyIsNotWritten) {
    // The fake is not told to fail anything here, so the error comes from the registration itself.
    EXPECT_EQ(Failure(""), "Error creating file type target key  Bitloom.info");
    EXPECT_EQ(fake.keys.count("Bitloom.info"), 0u);
}

}  // namespace
}  // namespace bitloom
