// bitloom-inspect: loads one icon the way the window does and prints what it found.
#include <bitloom/icon.h>

#include <cstdio>

namespace {

class PrintingOwner : public bitloom::MessageOwner {
public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     bitloom::MessageKind) override {
        std::printf("[%s] %s\n", caption.c_str(), text.c_str());
    }
};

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
    PrintingOwner owner;
    bitloom::Bitmap unselected, selected;
    bitloom::IconReader reader(owner, unselected, selected);
    reader.LoadIconFile(argv[1]);
    std::printf("%s\n", argv[1]);
    PrintPicture("unselected", unselected, reader.UnselectedSource());
    PrintPicture("selected", selected, reader.SelectedSource());
    return 0;
}
