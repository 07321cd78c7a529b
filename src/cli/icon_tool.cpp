/*
 * Carries out a parsed command line: edits icons, makes a new one, or prints tooltypes. For edits,
 * RunSet sends the inputs through EditAll to workers that share one const IconEditor; it reads an
 * icon, applies the edits to a document in memory, and writes when the bytes differ or another
 * output was named. What happened comes back as an IconReport, which RunSet's deliver prints,
 * counts and notes for the final flush. That flush and the last write to standard output come
 * before the summary and the exit status, which both need the run to be over.
 */
#include "icon_tool.h"

#include "icon_job.h"
#include "icon_tool_options.h"
#include "inputs.h"
#include "output_buffer.h"
#include "pipeline.h"
#include "stop_signals.h"
#include "terminal_text.h"

#include <bitloom/atomic_file.h>
#include <bitloom/encode.h>
#include <bitloom/file_names.h>
#include <bitloom/icon_document.h>
#include <bitloom/limits.h>
#include <bitloom/result.h>
#include <bitloom/utf8.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

// Takes the document as it stands at the call, so an export has the edits before it and misses
// those after. Every line ends in a line break, the last one too; no user tooltypes give an empty
// text.
std::string ToolTypeFileText(const IconDocument& document) {
    std::string text;
    for (const auto& line : document.UserToolTypes()) text += Latin1ToUtf8(line) + "\n";
    return text;
}

// A tooltype file still to be written. Its text is fixed when the edit is reached, not when the
// file is written.
struct Export {
    std::string file;
    std::string text;
};

// New pictures from a picture file.
Result<bool> PutPicture(const Edit& edit, IconDocument& document) {
    // Without onlyThoseKinds no kinds are passed on, whatever edit.kinds holds. PictureEdit sets
    // the picture or throws, so there is one to dereference.
    return ReplacePictures(document, *edit.picture, edit.onlyThoseKinds ? edit.kinds : std::nullopt,
                           edit.pictureOptions);
}

// The kinds asked for that the icon lacks, made from its own best picture, and the kinds to
// drop that it has.
Result<bool> Convert(const Edit& edit, IconDocument& document) {
    const IconKinds had = KindsOf(document);
    // The kinds asked for and not there yet: with classic and argb asked for and classic present,
    // argb is left. Without --kinds this is 0, so inside the branch below edit.kinds is known to
    // be set.
    const IconKinds make = edit.kinds ? *edit.kinds & ~had : 0;
    if (make) {
        // Taken before the drop further down, so a kind that is about to go can still be the
        // source of the new ones.
        Result<OwnPictures> best = BestPictures(document);
        if (!best) return best.error();
        OwnPictures& own = best.value();
        PictureOptions options = edit.pictureOptions;
        if (own.selected) {
            options.selectedKind = SelectedKind::Picture;
            // Moved out of own, which is not asked for it again; own.normal is still whole for the
            // call below.
            options.selectedPicture = std::move(*own.selected);
        }
        // A PNG icon and a DiskObject become one another whole; within a DiskObject only the
        // kinds it lacks are made.
        const bool otherSort = (make & unsigned(IconKind::Png)) || had == unsigned(IconKind::Png);
        if (Result<void> put =
                PutPictures(document, own.normal, otherSort ? *edit.kinds : make, options);
            !put)
            return put.error();
    }
    // Asked again, because the pictures just put may have changed which kinds the icon has. A kind
    // to drop that it lacks is neither a change nor an error.
    const IconKinds drop = edit.drop & KindsOf(document);
    if (drop) {
        if (Result<void> dropped = DropPictures(document, drop); !dropped) return dropped.error();
    }
    return make || drop;
}

// Applies one edit; whether it changed anything, or why the icon cannot take it.
Result<bool> Apply(const Edit& edit, IconDocument& document, std::vector<Export>& exports) {
    // An error here makes EditAndWrite give up the icon before anything is written.
    switch (edit.kind) {
        case EditKind::ToolType:
            return document.SetToolType(edit.text, edit.value);
        case EditKind::Disable:
            return document.DisableToolType(edit.text);
        case EditKind::Enable:
            return document.EnableToolType(edit.text);
        case EditKind::RemoveToolType:
            return document.RemoveToolType(edit.text);
        case EditKind::ToolTypesFrom:
            return document.ReplaceUserToolTypes(edit.lines);
        case EditKind::ToolTypesTo:
            // An export leaves the icon as it was, so it is no change. The file waits in exports
            // until the icon has been dealt with, and a dry run only names it.
            exports.push_back({edit.text, ToolTypeFileText(document)});
            return false;
        case EditKind::DefaultTool:
            return document.SetDefaultTool(edit.text);
        case EditKind::NoDefaultTool:
            return document.SetDefaultTool(std::nullopt);
        case EditKind::Stack:
            return document.SetStackSize(edit.number);
        case EditKind::Position:
            return document.SetPosition(edit.position);
        case EditKind::Type:
            return document.SetType(edit.type);
        case EditKind::Drawer:
            return document.SetDrawerWindow(edit.window);
        case EditKind::View:
            return document.SetView(edit.view);
        case EditKind::Show:
            return document.SetShow(edit.show);
        case EditKind::Picture:
            return PutPicture(edit, document);
        case EditKind::Convert:
            return Convert(edit, document);
    }
    // Each case above returns, so this is reached only by a kind without a case: a new EditKind
    // left out here would pass as an edit that changed nothing.
    return false;
}

// changed, already and failed add up to icons; an icon dropped by a stop is in none of them.
struct Totals {
    std::uint64_t icons = 0;
    std::uint64_t changed = 0;
    std::uint64_t already = 0;
    std::uint64_t failed = 0;
};

// The bytes of a whole icon file, or why they cannot be had.
Result<std::vector<std::uint8_t>> ReadIcon(const std::string& path) {
    // A file over the limit is not an openError: it comes back open but not whole, hence the
    // second test below.
    IconFile file = ReadIconFile(path, kMaxIconFileBytes);
    if (file.openError) return Error{file.openError->code, OpenFailureText(*file.openError)};
    if (!file.whole) {
        return Error{ErrorCode::TooLarge, "the file is larger than any icon (" +
                                              std::to_string(kMaxIconFileBytes >> 20) + " MiB)"};
    }
    return std::move(file.bytes);
}

// What became of one icon, made on a worker and delivered in input order.
struct IconReport {
    enum class Outcome { Changed, AlreadySo, Failed, Dropped };
    // Failed until something better is known, so the report made in EditOnWorker's catch counts as
    // a failure without saying so.
    Outcome outcome = Outcome::Failed;
    std::string out;  // --dry-run's lines
    std::string err;  // what went wrong
    // The files to be flushed at the end. A backup is listed as soon as it is written, even when
    // writing the icon then fails.
    std::vector<fs::path> written;
};

// The work on one icon: read it, apply the edits in order, write it back when it changed.
class IconEditor {
public:
    // Keeps a reference to the options, so they must outlive the editor. The editing methods are
    // const and keep their state in local reports and documents, which lets the workers share one
    // editor.
    explicit IconEditor(const SetOptions& options) : options_(options) {
        // Icons are named by the user: a link to one is written through, but a device or
        // pipe in its place is left alone.
        fileOptions_.specialFiles = files::AtomicWriteOptions::SpecialFiles::Refuse;
        // Each failure is said with the file it was about and "; not changed".
        fileOptions_.failureText = files::CauseText;
        // Where a file system cannot be flushed as a whole, the flush at the end becomes
        // one of each file as it is written.
        fileOptions_.syncToDisk = options.sync == SyncMode::Each ||
                                  (options.sync == SyncMode::End && !FileSystemsCanBeFlushed());
    }

    IconReport EditIcon(const InputEntry& input) const {
        IconReport report;
        if (!input.error.empty()) return Failed(report, input.path, input.error);
        const Result<std::vector<std::uint8_t>> bytes = ReadIcon(input.path);
        if (!bytes) return Failed(report, input.path, bytes.error().message);
        Result<IconDocument> document = IconDocument::Read(*bytes);
        if (!document)
            return Failed(report, input.path,
                          "not an icon that can be edited: " + document.error().message);
        // The bytes read go along: they decide whether anything changed, and they are the backup
        // of an icon edited in place.
        return EditAndWrite(input.path, std::move(document).value(), *bytes);
    }

    // A new icon from nothing but a recipe, written to the output.
    IconReport NewIcon(const IconRecipe& recipe) const {
        // The output is set wherever a recipe is, in ReadCreate, so it can be dereferenced here.
        // The empty bytes passed on stand for an icon that had no earlier contents.
        IconReport report;
        Result<IconDocument> document = MakeIconDocument(recipe);
        if (!document) return Failed(report, *options_.output, document.error().message);
        return EditAndWrite(*options_.output, std::move(document).value(), {});
    }

private:
    // The edits on a document read from `read` (empty for a new icon), then the writing.
    IconReport EditAndWrite(const std::string& shownPath, IconDocument document,
                            const std::vector<std::uint8_t>& read) const {
        IconReport report;
        std::vector<std::string> changes;
        std::vector<Export> exports;
        // Each edit works on the result of the one before. Nothing is written until the loop is
        // through, so a failing edit leaves the files as they were.
        for (const Edit& edit : options_.edits) {
            const Result<bool> changed = Apply(edit, document, exports);
            if (!changed)
                return Failed(report, shownPath, edit.shown + ": " + changed.error().message);
            if (*changed) changes.push_back(edit.shown);
        }
        const std::vector<std::uint8_t> edited = document.Write();
        const fs::path target = files::PathFromText(options_.output.value_or(shownPath));
        // Bytes decide, not the list of changes: edits that cancel each other out can end in the
        // same file. With --output the icon is written even when no edit changed it, since the
        // output is wanted anyway.
        const bool same = edited == read && !options_.output;
        if (options_.dryRun) {
            report.outcome = same ? IconReport::Outcome::AlreadySo : IconReport::Outcome::Changed;
            std::string list;
            for (const auto& change : changes) list += (list.empty() ? "" : ", ") + change;
            if (same) {
                report.out += MessageLine(shownPath, "already so");
            } else if (options_.output) {
                report.out += MessageLine(shownPath, "would write " + files::TextFromPath(target) +
                                                         (list.empty() ? "" : " with " + list));
            } else {
                report.out += MessageLine(shownPath, "would change " + list);
            }
            for (const auto& e : exports)
                report.out += MessageLine(shownPath, "would write the tooltypes to " + e.file);
            return report;
        }
        // Equal bytes skip the backup along with the write, so a run that changes nothing leaves
        // no .bak behind. Exports come after the icon and are left out when writing it failed.
        if (!same && !Write(report, shownPath, target, read, edited)) return report;
        for (const auto& e : exports) {
            const fs::path file = files::PathFromText(e.file);
            if (const auto written = files::WriteAtomically(file, e.text, fileOptions_); !written)
                return Failed(report, e.file,
                              "cannot write the tooltypes: " + written.error().message);
            report.written.push_back(file);
        }
        report.outcome = same ? IconReport::Outcome::AlreadySo : IconReport::Outcome::Changed;
        return report;
    }

    // Adds to the report it is given, so files already in written stay listed, and hands the same
    // report back for the caller to return.
    static IconReport& Failed(IconReport& report, const std::string& path, const std::string& why) {
        report.outcome = IconReport::Outcome::Failed;
        report.err += MessageLine(path, why + "; not changed");
        return report;
    }

    // The backup (once: an older one is the first original and stays), then the icon.
    bool Write(IconReport& report, const std::string& shown, const fs::path& target,
               const std::vector<std::uint8_t>& read,
               const std::vector<std::uint8_t>& edited) const {
        if (options_.backup) {
            // += extends the name itself, where / would add a path component: Disk.info becomes
            // Disk.info.bak.
            fs::path backup = target;
            backup += ".bak";
            std::error_code ec;
            // In place, the target is the file just read. With --output it may not exist yet, and
            // then there is nothing to keep.
            const bool replacing = !options_.output || fs::exists(target, ec);
            if (replacing && !fs::exists(backup, ec)) {
                // In place, the bytes read are the target's former contents. With --output they
                // are the input's, or empty for a new icon, so the target itself is read.
                std::vector<std::uint8_t> original = read;
                if (options_.output) {
                    const auto old = ReadIcon(files::TextFromPath(target));
                    if (!old) {
                        Failed(report, shown,
                               "cannot keep " + files::TextFromPath(backup) + ": " +
                                   old.error().message);
                        return false;
                    }
                    original = *old;
                }
                if (const auto kept = files::WriteAtomically(backup, original, fileOptions_);
                    !kept) {
                    Failed(
                        report, shown,
                        "cannot keep " + files::TextFromPath(backup) + ": " + kept.error().message);
                    // Gives up before the icon is touched; writing it now would lose the contents
                    // that --backup was to keep.
                    return false;
                }
                report.written.push_back(backup);
            }
        }
        // A copy, so what is expected of an icon edited in place is not expected of backups and
        // exports, which may be new files.
        files::AtomicWriteOptions replacing = fileOptions_;
        if (!options_.output) replacing.expect = files::AtomicWriteOptions::Expect::Replacement;
        if (const auto written = files::WriteAtomically(target, edited, replacing); !written) {
            Failed(report, shown,
                   "cannot write " + files::TextFromPath(target) + ": " + written.error().message);
            return false;
        }
        report.written.push_back(target);
        return true;
    }

    const SetOptions& options_;
    files::AtomicWriteOptions fileOptions_;
};

// Icons between being read and their report, per worker: enough to keep every worker busy.
constexpr std::size_t kIconsInFlightPerWorker = 16;

// On a worker: one icon edited. A worker must not throw: whatever escapes one icon (memory,
// most likely) is that icon's failure, and the run goes on.
IconReport EditOnWorker(const IconEditor& editor, const InputEntry& input) {
    // Asked as each icon's turn comes: those still waiting at a stop are dropped unread, while one
    // already begun is carried through.
    if (StopRequested()) {
        IconReport dropped;
        dropped.outcome = IconReport::Outcome::Dropped;
        return dropped;
    }
    try {
        return editor.EditIcon(input);
    } catch (const std::exception& error) {
        IconReport report;
        report.err = MessageLine(input.path, std::string(error.what()) + "; not changed");
        return report;
    }
}

void Count(const IconReport& report, Totals& totals) {
    ++totals.icons;
    switch (report.outcome) {
        case IconReport::Outcome::Changed:
            ++totals.changed;
            break;
        case IconReport::Outcome::AlreadySo:
            ++totals.already;
            break;
        // RunSet keeps dropped reports away from here, so this case stands for Failed.
        default:
            ++totals.failed;
            break;
    }
}

// Three icons, two of them changed, give "3 icons: 2 changed, 1 already so, 0 failed".
std::string SummaryLine(const Totals& totals, bool dryRun, int stop) {
    std::string line =
        CountOf(totals.icons, "icon", "icons") + ": " + std::to_string(totals.changed) +
        (dryRun ? " would change, " : " changed, ") + std::to_string(totals.already) +
        " already so, " + std::to_string(totals.failed) + " failed";
    if (stop) line += std::string("; interrupted by ") + SignalName(stop);
    return line + "\n";
}

// Each input in order through the workers, until the inputs end or a stop is asked for.
void EditAll(const SetOptions& options, const IconEditor& editor,
             const std::function<void(IconReport&)>& deliver) {
    // Four jobs allow 4 * 16 = 64 icons in flight. The worker holds editor by reference, so editor
    // must last until the pipeline is finished.
    OrderedPipeline<InputEntry, IconReport> pipeline(
        options.jobs, std::size_t(options.jobs) * kIconsInFlightPerWorker,
        [&editor](InputEntry& input) { return EditOnWorker(editor, input); }, deliver);
    InputWalker walker(options.inputs, options.recursive, std::nullopt);
    walker.SetWork("edit");
    while (!StopRequested()) {
        auto input = walker.Next();
        if (!input) break;
        pipeline.Submit(std::move(*input));
    }
    // Reached after the last input and after a stop alike. RunSet flushes and reads its totals
    // right after this function, so the reports have to be in by then.
    pipeline.Finish();
}

int RunSet(const SetOptions& options, std::ostream& out, std::ostream& err,
           const IconToolHooks& hooks) {
    const IconEditor editor(options);
    Totals totals;
    WrittenFileSystems fileSystems;
    CheckedOutput checkedOut(out, kIconToolProgram);
    const auto deliver = [&](IconReport& report) {
        if (report.outcome == IconReport::Outcome::Dropped) return;
        checkedOut.Write(report.out);
        err << report.err;
        Count(report, totals);
        // Only the folder is noted; a bare file name has no parent path and stands for the current
        // folder. The other modes have nothing left to flush at the end.
        if (options.sync == SyncMode::End)
            for (const auto& file : report.written)
                fileSystems.Note(file.has_parent_path() ? file.parent_path() : fs::path("."));
    };
    if (options.newIcon) {
        IconReport report = editor.NewIcon(*options.newIcon);
        deliver(report);
    }
    // A new icon from a recipe comes without inputs, so there is nothing more to edit then.
    EditAll(options, editor, deliver);
    // Before the summary, so that it only speaks of files that are on disk.
    const bool flushed = FlushAndReport(fileSystems, hooks.flushFileSystem, kIconToolProgram, err);
    // The last write comes before Failed is asked, so that an error in it still counts.
    checkedOut.Write("", true);
    const bool outFailed = checkedOut.Failed();
    if (outFailed) err << checkedOut.Message();
    // Read once, so the summary and the exit status agree even when a signal arrives between them.
    const int stop = StopRequested();
    if (!options.quiet || stop) err << SummaryLine(totals, options.dryRun, stop);
    err << std::flush;
    if (stop) return ExitStatusForSignal(stop);
    return totals.failed == 0 && flushed && !outFailed ? kExitClean : kExitTrouble;
}

int RunGet(const GetOptions& options, std::ostream& out, std::ostream& err) {
    const Result<std::vector<std::uint8_t>> bytes = ReadIcon(options.input);
    if (!bytes) {
        err << MessageLine(options.input, bytes.error().message);
        return kExitTrouble;
    }
    const Result<IconDocument> document = IconDocument::Read(*bytes);
    if (!document) {
        err << MessageLine(options.input,
                           "not an icon that can be read: " + document.error().message);
        return kExitTrouble;
    }
    CheckedOutput checkedOut(out, kIconToolProgram);
    if (options.toolTypes) {
        checkedOut.Write(ToolTypeFileText(*document), true);
    } else {
        // ReadGet lets nothing through without a KEY or --tooltypes, so the key is set here.
        const auto key = IconText(*options.key);
        const auto value = key ? document->ToolTypeValue(*key) : std::nullopt;
        // No message: a KEY that has no form in the icon's character set is treated like one the
        // icon lacks, and the exit status alone tells.
        if (!value) return kExitTrouble;
        checkedOut.Write(Latin1ToUtf8(*value) + "\n", true);
    }
    if (!checkedOut.Failed()) return kExitClean;
    err << checkedOut.Message();
    return kExitTrouble;
}

}  // namespace

// parsed has to live through RunSet, whose editor refers to the options in it. With neither edits
// nor get set, the help, version or error text is already printed and only the status is left.
int RunIconTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const IconToolHooks& hooks) {
    const ParsedIconToolCommandLine parsed = ParseIconToolCommandLine(arguments, out, err);
    if (parsed.edits) return RunSet(*parsed.edits, out, err, hooks);
    if (parsed.get) return RunGet(*parsed.get, out, err);
    return parsed.exitStatus;
}

}  // namespace bitloom::cli
