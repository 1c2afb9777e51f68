#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QSaveFile>

bool saveWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString cannotWriteFileText(const QString& path) {
    return QCoreApplication::translate("Files", "Не удалось записать файл %1").arg(path);
}
