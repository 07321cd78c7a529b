// bitloom-inspect: loads one icon the way the window does and prints what it found.
#include <bitloom/icon.h>

#include <cstdio>

namespace {

void PrintPicture(const char* name, const bitloom::Bitmap& bitmap, bitloom::PictureSource source) {
    std::printf("%s picture: %d x %d (%s)\n", name, bitmap.Width(), bitmap.Height(),
                bitloom::PictureSourceName(source));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bitloom-inspect ICON.info\n");
        return 2;
    }
    bitloom::Bitmap unselected, selected;
    bitloom::IconReader reader(unselected, selected);
    const bitloom::LoadOutcome outcome = reader.LoadIconFile(argv[1]);
    for (const bitloom::LoadMessage& message : outcome.messages)
        std::printf("[Bitloom Error] %s\n", message.text.c_str());
    std::printf("%s\n", argv[1]);
    PrintPicture("unselected", unselected, reader.UnselectedSource());
    PrintPicture("selected", selected, reader.SelectedSource());
    return 0;
}
