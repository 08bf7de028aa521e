/*
 * Answers whether a named format or a device's content is readable, and makes the handler bound to
 * both.
 */
#include "qt/OrvaneImagePlugin.h"

#include "qt/OrvaneImageHandler.h"

QImageIOPlugin::Capabilities OrvaneImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (format == "gpc" || format == "kmlz") return CanRead;
    // Any other named format, or no device to peek, is refused.
    if (!format.isEmpty() || device == nullptr) return {};
    return OrvaneImageHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler* OrvaneImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    try {
        auto* handler = new OrvaneImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    } catch (...) {
        return nullptr;
    }
}
