// Fakes that answer the viewer's dialogs and record its boxes, and helpers for driving
// modal windows and loading reference pictures.
#pragma once

#include "desktop_services.h"
#include "recording_owner.h"
#include "viewer_window.h"

#include <bitloom/bitmap.h>
#include <bitloom/export.h>
#include <bitloom/icon.h>
#include <bitloom/save_dialog.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bitloom::test {

inline std::string SamplePath(const char* name) {
    return std::string(BITLOOM_SAMPLES_DIR) + "/" + name;
}

struct RecordedMessage {
    QString text;
    QString caption;
    MessageKind kind;
    QWidget* owner;
    bool ownerVisible;
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    void Show(QWidget* owner, const QString& text, const QString& caption,
              MessageKind kind) override {
        messages.push_back({text, caption, kind, owner, owner != nullptr && owner->isVisible()});
        if (whileShown) whileShown();
    }
    void ShowColumns(const QString& text, const QString& caption) override {
        Show(nullptr, text, caption, MessageKind::Plain);
    }
    SaveAnswer AskToSave(QWidget* owner, const QString& question, const QString& caption) override {
        Show(owner, question, caption, MessageKind::Warning);
        return saveAnswer;
    }
    std::vector<RecordedMessage> messages;
    SaveAnswer saveAnswer = SaveAnswer::Cancel;
    // Runs while a box is open, as something happening during its modal loop.
    std::function<void()> whileShown;
};

class FakeOpenFileDialog : public OpenFileDialog {
public:
    std::optional<std::filesystem::path> Run(QWidget* owner, const QString& title,
                                             const QString& filter,
                                             const std::filesystem::path& startFolder) override {
        ++calls;
        lastOwner = owner;
        lastTitle = title;
        lastFilter = filter;
        lastStartFolder = startFolder;
        return answer;
    }
    // Answers with a name Qt gives, in the file system's encoding.
    void Answer(const QString& path) {
        answer = std::filesystem::path(QFile::encodeName(path).toStdString());
    }
    std::optional<std::filesystem::path> answer;
    int calls = 0;
    QWidget* lastOwner = nullptr;
    QString lastTitle;
    QString lastFilter;
    std::filesystem::path lastStartFolder;
};

class FakeSaveDialog : public SaveDialog {
public:
    struct Call {
        std::string title;
        std::string defaultName;
        std::string filter;
    };
    SaveDialogResult Run(const std::string& title, const std::string& defaultName,
                         const std::string& filter) override {
        calls.push_back({title, defaultName, filter});
        return answer;
    }
    bool ConfirmReplace(const std::string&) override { return replace; }
    std::vector<Call> calls;
    SaveDialogResult answer;
    bool replace = true;
};

class FakeHelpDesk : public HelpDesk {
public:
    bool OpenDocument(const QString& path) override {
        opened.push_back(path);
        return openSucceeds;
    }
    void ShowHelpPage() override { ++pagesShown; }
    std::vector<QString> opened;
    bool openSucceeds = true;
    int pagesShown = 0;
};

// All the window's services, answered and recorded by the test.
struct FakeDesktop {
    RecordingMessageBoxes boxes;
    FakeOpenFileDialog openDialog;
    FakeSaveDialog saveDialog;
    FakeHelpDesk help;
    std::vector<MessageOwner*> registrations;
    // What the registration shows through its owner, if anything.
    std::optional<std::string> registrationMessage;
    // The picture file and the icon name the editing commands are answered with.
    std::optional<std::filesystem::path> pictureFile;
    std::optional<std::filesystem::path> iconName;
    bool registrationFails = false;  // the registration reports a failure

    ViewerServices Services() {
        ViewerServices services;
        services.messageBoxes = &boxes;
        services.openFileDialog = &openDialog;
        services.saveDialog = &saveDialog;
        services.helpDesk = &help;
        services.choosePictureFile = [this](QWidget*, const std::filesystem::path&) {
            return pictureFile;
        };
        services.chooseIconName = [this](QWidget*, const std::filesystem::path&) {
            return iconName;
        };
        services.registerFileType = [this](MessageOwner& owner) {
            registrations.push_back(&owner);
            if (registrationMessage)
                owner.ShowMessage(*registrationMessage, "Bitloom", MessageKind::Plain);
            if (registrationFails)
                return Result<void>(
                    Error{ErrorCode::FileAccess, "Error creating file type key  .info"});
            return Result<void>();
        };
        return services;
    }
};

// Handles the modal windows that open while a test runs, one step per new modal window, in
// order. A modal window beyond the steps is closed and counted, so a test fails rather than
// waits forever.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    int StepsRun() const { return next_; }
    int UnexpectedWindows() const { return unexpected_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == handled_) return;
        // A window handled before comes to the front for a moment while the box it opened
        // closes and it ends itself; only one that stays is unexpected.
        if (next_ >= steps_.size() && Seen(modal) && ++lingering_ < kLingerPolls) return;
        lingering_ = 0;
        handled_ = modal;
        seen_.emplace_back(modal);
        if (next_ < steps_.size()) {
            steps_[next_++](modal);
        } else {
            ++unexpected_;
            modal->close();
        }
    }
    bool Seen(QWidget* widget) const {
        for (const QPointer<QWidget>& seen : seen_) {
            if (seen == widget) return true;
        }
        return false;
    }
    static constexpr int kLingerPolls = 20;
    std::vector<Step> steps_;
    std::vector<QPointer<QWidget>> seen_;
    int lingering_ = 0;
    std::size_t next_ = 0;
    int unexpected_ = 0;
    QPointer<QWidget> handled_;
    QTimer timer_;
};

// A child of the viewer window by its object name.
template <typename Widget = QWidget>
Widget* Child(const QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromUtf8(name));
}

// What an area shows on the screen, inside its frame: the window's own rendering as it
// reached the screen, without painting anything anew.
inline QImage OnScreen(QWidget* area) {
    QWidget* window = area->window();
    const QImage shot = window->screen()
                            ->grabWindow(window->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QRect contents = static_cast<QFrame*>(area)->contentsRect();
    return shot.copy(QRect(area->mapTo(window, contents.topLeft()), contents.size()));
}

// What an area shows inside its frame when it paints itself now.
inline QImage Rendered(QWidget* area) {
    const QImage shot = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.copy(static_cast<QFrame*>(area)->contentsRect());
}

inline bool AllOneColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
        }
    }
    return !image.isNull();
}

// Reads an icon with its own reader and bitmaps, for comparing with what the window shows.
struct ReferencePictures {
    Bitmap unselected;
    Bitmap selected;
    std::vector<std::string> messages;
};

inline void LoadReference(const std::string& path, ReferencePictures& pictures) {
    testing::RecordingOwner owner;
    testing::RecordingReader reader(owner, pictures.unselected, pictures.selected);
    reader.LoadIconFile(path);
    pictures.messages = owner.Texts();
}

// Same size and the same colour bytes in every pixel (the fourth byte is nobody's).
inline bool SamePicture(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                if (a.Line(y)[4 * x + c] != b.Line(y)[4 * x + c]) return false;
            }
        }
    }
    return true;
}

// Fills a picture with a colour per pixel that tells its position: red = x, green = y,
// blue = 0x5A, and zero in the fourth byte, as the decoders leave it.
inline void FillPositionPattern(Bitmap& bitmap, int width, int height) {
    bitmap.Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.Line(y) + 4 * x;
            pixel[0] = 0x5A;
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x);
            pixel[3] = 0;
        }
    }
}

}  // namespace bitloom::test
