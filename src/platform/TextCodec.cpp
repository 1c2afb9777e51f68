#include "platform/TextCodec.h"

#include <QTextCodec>

namespace {

QTextCodec* cp1251() {
    // Qt5Compat carries this table itself, so it exists on every platform.
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1251");
    Q_ASSERT(codec);
    return codec;
}

} // namespace

QByteArray toCp1251(const QString& text) {
    return cp1251()->fromUnicode(text);
}

QString fromCp1251(const QByteArray& bytes) {
    return cp1251()->toUnicode(bytes);
}
