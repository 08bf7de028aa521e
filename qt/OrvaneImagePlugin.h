// The Qt image-format plug-in: offers the handler for GP and KMLZ pictures to QImageReader, by the
// format a program names or by the device's content (never by a file name). Keys and MIME types are
// in orvane.json, in the same order.
#pragma once

#include <QImageIOPlugin>

class OrvaneImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "orvane.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
