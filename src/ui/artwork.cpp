#include "artwork.h"

#include <initializer_list>

// Registers the resources compiled into the static library; the macro must be used outside
// any namespace.
static void InitUiResources() {
    Q_INIT_RESOURCE(bitloom_ui);
}

namespace bitloom {

namespace {

// Makes sure the resources are registered before the first lookup, also in programs that
// never name them (a static library's resource data would otherwise be left out).
void EnsureResources() {
    static const bool registered = [] {
        InitUiResources();
        return true;
    }();
    (void)registered;
}

QIcon IconFromSizes(const char* stem, std::initializer_list<int> sizes) {
    EnsureResources();
    QIcon icon;
    for (const int size : sizes) {
        icon.addFile(QStringLiteral(":/bitloom/%1-%2.png").arg(QLatin1String(stem)).arg(size),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon ApplicationIcon() {
    return IconFromSizes("application", {16, 22, 24, 32, 48, 64, 128, 256});
}

QIcon ComputerIcon() {
    return IconFromSizes("computer", {32, 64});
}

QPixmap DrivePicture() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/bitloom/drive.png"));
}

QString HelpPageUrl() {
    EnsureResources();
    return QStringLiteral("qrc:/bitloom/help/index.html");
}

QString NoticesPageUrl() {
    EnsureResources();
    return QStringLiteral("qrc:/bitloom/help/notices.html");
}

}  // namespace bitloom
