#include "resource_ids.h"

#include <QFile>
#include <QImage>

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

QIcon IconFromSizes(const QString& stem, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes) {
        icon.addFile(QStringLiteral(":/bitloom/%1-%2.png").arg(stem).arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

QString LoadResourceString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return QStringLiteral("&About Bitloom...");
        case IDS_REGISTER_FILETYPE:
            return QStringLiteral("&Register .info Filetype");
        default:
            return {};
    }
}

QIcon LoadResourceIcon(int id) {
    EnsureResources();
    switch (id) {
        case IDR_MAINFRAME:
            return IconFromSizes(QStringLiteral("icon128"), {16, 22, 24, 32, 48, 64, 128, 256});
        case IDI_COMPUTER:
            return IconFromSizes(QStringLiteral("icon136"), {32, 64});
        case IDI_INFO_DOCUMENT:
            return IconFromSizes(QStringLiteral("icon140"), {16, 22, 24, 32, 48, 64, 128, 256});
        default:
            return {};
    }
}

QPixmap LoadResourceBitmap(int id) {
    EnsureResources();
    if (id != IDB_DRIVE) return {};
    return QPixmap(QStringLiteral(":/bitloom/bitmap137.png"));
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
