/*
 * Turns the platform reader's verdict on a chosen file into either its bytes or a translated
 * sentence that names the path.
 */
#include "platform/ReadFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>


std::optional<QByteArray> readChosenFile(const QString& path, qint64 maxBytes, QString* why) {
    auto refuse = [&](const QString& reason) -> std::optional<QByteArray> {
        // `why` may be null when the caller wants no reason.
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString cannotRead = QCoreApplication::translate("Files", "Не удалось прочитать файл %1").arg(path);
    // The limit is shown in whole kilobytes: 1048576 bytes gives 1024.
    const QString tooLarge =
        QCoreApplication::translate("Files", "Файл %1 слишком велик (больше %2 КБ): это не файл программы.")
            .arg(path)
            .arg(maxBytes / 1024);
    const QString notAFile = QCoreApplication::translate("Files", "%1 - не обычный файл.").arg(path);
    QByteArray bytes;
    switch (readRegularFile(path, maxBytes, &bytes)) {
    case RegularRead::Read:
        return bytes;
    case RegularRead::NotAFile:
        return refuse(notAFile);
    case RegularRead::TooLarge:
        return refuse(tooLarge);
    case RegularRead::Failed:
        // Leaves the switch for the return below, which ends the function on this path.
        break;
    }
    return refuse(cannotRead);
}
