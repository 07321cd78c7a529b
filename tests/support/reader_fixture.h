// A reader recorded by an owner and bound to two pictures, for tests of whole loads.
#pragma once

#include "icon_builder.h"

#include <gtest/gtest.h>

namespace bitloom::testing {

class ReaderTest : public ::testing::Test {
protected:
    // Loads the bytes (kept alive by the fixture) into emptied pictures, as the window does.
    void Load(const Bytes& bytes) {
        data = bytes;
        unselected.Clear();
        selected.Clear();
        reader.LoadIconData(data);
    }
    // The load's message with this text.
    static Message Error(const std::string& text) { return {text}; }

    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader{owner, unselected, selected};
    Bytes data;
};

}  // namespace bitloom::testing
