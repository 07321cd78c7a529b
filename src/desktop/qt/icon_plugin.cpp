// The Qt image-format plugin of Amiga icons (key "info"). The same source builds the
// plugin for Qt 6 and for Qt 5.
#include "icon_handler.h"

#include <QImageIOPlugin>

#include <new>

namespace bitloom {

class IconPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "icon_plugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        if (format == "info") return CanRead;
        // Another format named: not ours. None named: decided by the content.
        if (!format.isEmpty()) return {};
        return IconHandler::CanRead(device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new (std::nothrow) IconHandler;
        if (!handler) return nullptr;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("info") : format);
        return handler;
    }
};

}  // namespace bitloom

#include "icon_plugin.moc"
