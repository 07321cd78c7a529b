// The program's start: the usage box, the start path and the behaviour without a display.
#include "program.h"
#include "ui_test_support.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace bitloom::test {
namespace {

// The terminal's columns and the rows themselves are tested with the viewer logic.
TEST(UsageTest, BoxShowsTheColumnsAsATable) {
    // The box shows the usage rows as a table, its cells taken literally.
    const QString caption = QString::fromUtf8(Text(ViewerText::UsageCaption));
    const auto box = MakeColumnsBox(QString::fromUtf8(Text(ViewerText::UsageText)), caption);
    EXPECT_EQ(box->windowTitle(), caption);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->textFormat(), Qt::RichText);
    EXPECT_EQ(box->text().count("<tr>"), 4);
    EXPECT_TRUE(box->text().contains("<td style=\"padding-right: 16px\">&lt;filename&gt;</td>"))
        << box->text().toStdString();
    EXPECT_FALSE(box->text().contains('\t'));
}

// The desktop entry installed for the program (as the build makes it from its template) names the
// window class Qt gives the program's windows, and its file name is the desktop file name Wayland
// shells match.
TEST(DesktopEntryTest, NamesTheWindowClassAndTheDesktopFileName) {
    const QString previousName = QApplication::applicationName();
    ConfigureApplication();
    const QString desktopFileName = QGuiApplication::desktopFileName();
    const QString windowClass = QApplication::applicationName();
    QApplication::setApplicationName(previousName);
    QFile entry(QString(BITLOOM_DESKTOP_ENTRY_DIR) + "/" + desktopFileName + ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
    EXPECT_TRUE(lines.contains("StartupWMClass=" + windowClass)) << windowClass.toStdString();
    EXPECT_TRUE(lines.contains("Exec=bitloom %f"));
}

TEST(HasDisplayTest, NeedsAPlatformOrAnXOrWaylandDisplay) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool display;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasDisplay([&](const char* name) -> const char* {
                      const auto found = c.environment.find(name);
                      return found == c.environment.end() ? nullptr : found->second.c_str();
                  }),
                  c.display);
    }
}

// Runs the program with the fakes; the window, if one opens, is ended once it shows.
struct StartRun {
    FakeDesktop desktop;
    bool windowOpened = false;
    std::string startPath;
    bool picturesFilledWhenShown = false;
    std::string standardOutput;

    void Run(const std::string& tail) {
        ViewerProgram app(desktop.Services());
        // A timer of this run only: it must not fire later when no window has opened.
        QTimer endWindow;
        endWindow.setSingleShot(true);
        QObject::connect(&endWindow, &QTimer::timeout, [&] {
            if (ViewerWindow* window = app.Window()) {
                windowOpened = window->isVisible();
                startPath = window->StartPath();
                picturesFilledWhenShown = !window->UnselectedBitmap().Empty();
                window->reject();
            }
        });
        endWindow.start(0);
        ::testing::internal::CaptureStdout();
        app.Run(tail);
        standardOutput = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(app.Window(), nullptr);
    }
};

TEST(StartTest, UsageOrWindowWithTheWholeTailAsStartPath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sample = QString::fromStdString(SamplePath("NewIcons-new.info"));
    // Icons named like options, in the current folder: a tail taken as a path opens them.
    for (const char* name : {"-H", "-"}) ASSERT_TRUE(QFile::copy(sample, folder.filePath(name)));
    QDir().mkpath(folder.filePath("my icons"));
    const QString blanks = folder.filePath("my icons/New Icon.info");
    ASSERT_TRUE(QFile::copy(sample, blanks));
    const QString first = folder.filePath("a.info");
    const QString second = folder.filePath("b.info");
    ASSERT_TRUE(QFile::copy(sample, first));
    ASSERT_TRUE(QFile::copy(sample, second));
    // A Latin-1 name, as icons unpacked from old archives have: its bytes reach the open.
    const std::string latin1 = folder.path().toStdString() + "/Bild\xe4.info";
    std::filesystem::copy_file(sample.toStdString(), latin1);
    const QString broken = folder.filePath("broken.info");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));  // no icon header
    }

    enum class Outcome { Usage, Loads, StaysEmpty, ErrorBox };
    struct Case {
        std::vector<std::string> arguments;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {{"-h"}, Outcome::Usage},
        {{"-help"}, Outcome::Usage},
        {{"/?"}, Outcome::Usage},
        {{"/?x"}, Outcome::Usage},
        {{"-H"}, Outcome::Loads},
        {{"/h"}, Outcome::StaysEmpty},  // no such file: no message
        {{"-"}, Outcome::Loads},
        {{blanks.toStdString()}, Outcome::Loads},
        {{" " + blanks.toStdString()}, Outcome::Loads},
        {{first.toStdString(), second.toStdString()}, Outcome::StaysEmpty},  // one path, missing
        {{broken.toStdString()}, Outcome::ErrorBox},
        {{latin1}, Outcome::Loads},
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (const Case& c : cases) {
        std::vector<const char*> arguments = {"bitloom"};
        for (const std::string& argument : c.arguments) arguments.push_back(argument.c_str());
        const std::string tail = CommandTail(static_cast<int>(arguments.size()), arguments.data());
        SCOPED_TRACE(tail);

        StartRun run;
        run.Run(tail);
        const auto& messages = run.desktop.boxes.messages;
        if (c.outcome == Outcome::Usage) {
            EXPECT_FALSE(run.windowOpened);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, QString("Bitloom Command Line Arguments"));
            EXPECT_EQ(messages[0].text,
                      QString("Argument \t\t Meaning\n======== \t\t =======\n-h \t\t This help\n"
                              "<filename> \t Open file"));
            EXPECT_EQ(messages[0].kind, MessageKind::Plain);
            EXPECT_EQ(messages[0].owner, nullptr);
            EXPECT_EQ(run.standardOutput, UsageForTerminal() + "\n");
            continue;
        }
        EXPECT_TRUE(run.windowOpened);
        EXPECT_EQ(run.startPath, tail);
        EXPECT_TRUE(run.standardOutput.empty());
        EXPECT_EQ(run.picturesFilledWhenShown, c.outcome == Outcome::Loads);
        if (c.outcome == Outcome::ErrorBox) {
            // The reader's box for the start path comes before the window is shown.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, QString("Bitloom Error"));
            EXPECT_FALSE(messages[0].ownerVisible);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    QDir::setCurrent(previous);
}

TEST(StartTest, EmptyTailOpensTheWindowWithEmptyPictures) {
    StartRun run;
    run.Run("");
    EXPECT_TRUE(run.windowOpened);
    EXPECT_EQ(run.startPath, "");
    EXPECT_FALSE(run.picturesFilledWhenShown);
    EXPECT_TRUE(run.desktop.boxes.messages.empty());
}

// The start path is loaded before the window is first shown.
class ShowWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* viewer = qobject_cast<ViewerWindow*>(watched)) {
                picturesAtFirstShow.push_back(!viewer->UnselectedBitmap().Empty());
            }
        }
        return false;
    }
    std::vector<bool> picturesAtFirstShow;
};

TEST(StartTest, StartPathIsLoadedBeforeTheWindowShows) {
    ShowWatcher watcher;
    QApplication::instance()->installEventFilter(&watcher);
    StartRun run;
    run.Run(SamplePath("NewIcons-new.info"));
    QApplication::instance()->removeEventFilter(&watcher);
    ASSERT_FALSE(watcher.picturesAtFirstShow.empty());
    EXPECT_TRUE(watcher.picturesAtFirstShow.front());
    EXPECT_TRUE(run.desktop.boxes.messages.empty());
}

TEST(StartTest, EndRequestedWhileTheStartPathsErrorBoxIsOpenEndsBeforeTheWindowShows) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile broken(folder.filePath("broken.info"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(100, 'x'));
    broken.close();

    FakeDesktop desktop;
    ViewerProgram app(desktop.Services());
    // A termination signal while the error box is open.
    desktop.boxes.whileShown = [&] { app.Quit(); };
    ShowWatcher watcher;
    QApplication::instance()->installEventFilter(&watcher);
    // Should the window show anyway, end it so the test fails instead of waiting.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (app.Window() != nullptr) app.Window()->reject();
    });
    safety.start(0);
    app.Run(broken.fileName().toStdString());
    QApplication::instance()->removeEventFilter(&watcher);
    EXPECT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_TRUE(watcher.picturesAtFirstShow.empty());
}

// The real program, started without any display, says what to do and fails cleanly.
struct ProgramRun {
    int exitCode;
    QProcess::ExitStatus status;
    QString out;
    QString err;
};

ProgramRun RunProgram(const QStringList& arguments, const std::map<QString, QString>& environment) {
    QProcess process;
    QProcessEnvironment env;  // empty: no display of the test's own
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", QDir::tempPath());
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name)) env.insert(name, qEnvironmentVariable(name));
    }
    for (const auto& [name, value] : environment) env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(QString(BITLOOM_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.exitStatus(),
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(NoDisplayTest, ProgramPrintsUsageOrPointsToTheConverterAndFails) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::map<QString, QString> environment;
        bool usage;
    };
    const std::vector<Case> cases = {
        {"-h", {"-h"}, {}, true},
        {"/?", {"/?"}, {}, true},
        {"a file", {QString::fromStdString(SamplePath("NewIcons-new.info"))}, {}, false},
        {"no arguments", {}, {}, false},
        // An X display that is not there: Qt cannot start its platform.
        {"unreachable display", {}, {{"DISPLAY", ":77"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.arguments, c.environment);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        if (c.usage) {
            EXPECT_EQ(run.out, QString::fromStdString(UsageForTerminal()) + "\n");
        } else {
            EXPECT_TRUE(run.err.contains("bitloom-convert")) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

}  // namespace
}  // namespace bitloom::test
