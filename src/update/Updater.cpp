#include "update/Updater.h"

#include "platform/Dialogs.h"
#include "platform/HexText.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"
#include "update/UpdateFile.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const char* const kVersionPath = "/products/Velkor/version";
const char* const kProgramPath = "/products/Velkor/Velkor.exe";

} // namespace

Updater::Updater(Services& services, const UpdateConfig& config, const QString& programDir,
                 const QString& programFile, int programVersion, int restartWaitMs, QObject* parent)
    : QObject(parent), m_services(services), m_config(config), m_programDir(programDir),
      m_programFile(programFile), m_programVersion(programVersion), m_restartWaitMs(restartWaitMs) {}

Updater::~Updater() {
    stop();
}

QUrl Updater::versionUrl() const {
    QUrl url = m_config.base;
    url.setPath(QString::fromLatin1(kVersionPath));
    return url;
}

QUrl Updater::programUrl() const {
    QUrl url = m_config.base;
    url.setPath(QString::fromLatin1(kProgramPath));
    return url;
}

QString Updater::versionPath() const {
    return m_programDir + QStringLiteral("/version");
}

QString Updater::copyName() const {
    QString name = QStringLiteral("Velkor_V") + QString::number(m_programVersion);
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return name;
}

void Updater::setMenuUpdateEnabled(bool on) {
    if (m_menuEnabled == on)
        return;
    m_menuEnabled = on;
    emit menuUpdateEnabledChanged(on);
}

void Updater::TimerHTTPGetVersionTimer() {
    // The production line has no business with the maker's server.
    if (m_services.testMode() || m_services.closing())
        return;
    get(Doc::Version);
}

void Updater::Menu_Update() {
    if (!m_menuEnabled || m_reply || m_services.closing())
        return;
    if (m_config.publicKey.isEmpty()) {
        // Without the publisher's key nothing downloaded could be trusted.
        m_services.dialogs().showMessage(
            tr("Доступна новая версия программы, но эта сборка не может проверить подлинность "
               "обновлений.\nУстановите новую версию вручную."));
        return;
    }
    QString notes;
    for (qsizetype i = 1; i < m_listVersion.size(); ++i)
        notes += m_listVersion.at(i) + QLatin1Char('\n');
    // The notes come from the server unsigned: text, never markup.
    if (!m_services.dialogs().askAboutText(notes, tr("Загрузка обновления :")))
        return;
    if (m_services.closing())
        return;
    setMenuUpdateEnabled(false);
    get(Doc::Program);
}

void Updater::stop() {
    m_stopped = true;
    if (m_reply)
        m_reply->abort();
}

bool Updater::bodyWanted() const {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

void Updater::get(Doc doc) {
    m_doc = doc;
    m_received = 0;
    m_tooLarge = false;
    m_writeFailed = false;
    const QUrl url = doc == Doc::Version ? versionUrl() : programUrl();
    const bool allowed = url.scheme() == QLatin1String("https") ||
                         (m_config.allowPlainHttp && url.scheme() == QLatin1String("http"));
    if (!allowed || !url.isValid() || url.host().isEmpty()) {
        requestFailed(doc);
        emit requestEnded();
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; ICS)"));
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    request.setTransferTimeout(m_config.stallMs);
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // Never from https down to http, whatever the server says.
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    m_reply = m_network->get(request);
    // The body goes to disk as it comes; only a little is buffered meanwhile.
    m_reply->setReadBufferSize(qint64{256} * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Updater::openBody);
    connect(m_reply, &QNetworkReply::readyRead, this, &Updater::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::requestFinished);
}

// The body begins: "version" is made afresh. Unbuffered, so that a full disk
// shows at the write that hit it, not at a flush nobody checks.
void Updater::openBody() {
    if (!m_reply || m_body.isOpen() || m_writeFailed || !bodyWanted())
        return;
    m_body.setFileName(versionPath());
    // Only a file goes there: a folder, a device or a FIFO by that name (or
    // behind a link of that name) is refused, not written to or replaced.
    if (openRegularForWrite(m_body, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        bodyNotWritten();
}

// What cannot be kept whole is not kept at all: the request ends here and is
// reported as the file it could not write, not as a bad download.
void Updater::bodyNotWritten() {
    m_writeFailed = true;
    m_body.close();
    removeOwnFile(versionPath());
    if (m_reply)
        m_reply->abort();
}

void Updater::readBody() {
    if (!m_reply)
        return;
    if (!bodyWanted()) {
        m_reply->readAll(); // an error page is not the document
        return;
    }
    openBody();
    if (!m_reply || m_writeFailed)
        return; // the body had nowhere to go and the request has ended
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    const qint64 cap = m_doc == Doc::Version ? m_config.maxVersionBytes : m_config.maxProgramBytes;
    if (m_received > cap) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (m_body.isOpen() && m_body.write(chunk) != chunk.size())
        bodyNotWritten();
}

void Updater::requestFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    if (reply->error() == QNetworkReply::NoError && !m_tooLarge)
        readBody();
    const bool ok = reply->error() == QNetworkReply::NoError && !m_tooLarge && bodyWanted();
    m_reply = nullptr;
    reply->deleteLater();
    if (m_body.isOpen()) {
        m_body.close();
        if (m_body.error() != QFileDevice::NoError)
            m_writeFailed = true;
    }
    if (m_stopped) {
        removeOwnFile(versionPath());
        return;
    }
    if (m_writeFailed)
        writeFailed(m_doc);
    else if (!ok)
        requestFailed(m_doc);
    else if (m_doc == Doc::Version)
        versionStep();
    else
        downloadStep();
    emit requestEnded();
}

void Updater::requestFailed(Doc doc) {
    // Half a body is of no use to anyone.
    removeOwnFile(versionPath());
    if (doc == Doc::Version) {
        m_services.log(QStringLiteral("Ошибка чтения номера новой версии программы."));
        return;
    }
    m_services.log(QStringLiteral("Ошибка загрузки обновления!"));
    setMenuUpdateEnabled(true);
}

void Updater::writeFailed(Doc doc) {
    requestFailed(doc);
    // The background check bothers nobody; a download the user asked for says
    // why it failed, so that the user can make room and try again.
    if (doc == Doc::Program)
        m_services.dialogs().showMessage(cannotWriteFileText(versionPath()));
}

void Updater::versionStep() {
    QFile file(versionPath());
    if (file.open(QIODevice::ReadOnly)) {
        m_listVersion = splitLines(fromCp1251(file.readAll()));
        file.close();
    }
    removeOwnFile(versionPath());
    if (m_listVersion.size() < 4)
        return;
    if (m_listVersion.first() != QLatin1String("Velkor"))
        return;
    m_listVersion.removeFirst();
    // A number that does not read is no newer version.
    m_documentVersion = strToInt(m_listVersion.first()).value_or(0);
    m_listVersion.removeFirst();
    const bool newer = m_documentVersion > m_programVersion;
    setMenuUpdateEnabled(newer);
    if (newer)
        m_services.balloon(infoBalloonTitle(), tr("Доступна новая версия программы!"), Balloons::btInfo,
                           m_config.balloonMs);
}

void Updater::downloadStep() {
    const QString path = versionPath();
    const std::optional<std::uint32_t> crc = fileCrc32(path);
    m_services.beep();
    // The checksum guards the transfer; the publisher's signature, with the
    // version inside it, guards against a file someone else made or an old
    // release served as a new one.
    const std::optional<SignedRelease> release = signedRelease(path, m_config.publicKey);
    const bool accepted = crc && HexDword(*crc) == m_listVersion.value(0) && release &&
                          static_cast<qint64>(release->version) == m_documentVersion &&
                          m_documentVersion > m_programVersion;
    if (!accepted) {
        m_services.log(QStringLiteral("Ошибка контрольной суммы файла обновления!"));
        removeOwnFile(path);
        setMenuUpdateEnabled(true);
        return;
    }
    // A release built for other libraries than those beside this program
    // would not start in their place: nothing is replaced, and the user is
    // told where the whole new version comes from.
    if (!librariesFit(*release, m_programDir)) {
        m_services.log(QStringLiteral("Обновление не установлено: новая версия требует других библиотек."));
        removeOwnFile(path);
        setMenuUpdateEnabled(true);
        m_services.dialogs().showMessage(librariesDifferText());
        return;
    }
    m_services.balloon(infoBalloonTitle(), tr("Загрузка обновления завершена.\nТребуется перезапуск."),
                       Balloons::btInfo, 15000);
    m_services.log(QStringLiteral("Загрузка обновления завершена"));
    m_services.dialogs().showMessage(tr("Загрузка обновления завершена. Программа будет перезапущена.\n"
                                        "Старая версия программы будет сохранена как %1")
                                         .arg(copyName()));
    // A close meanwhile (the user, a logout, the remote) is the last word: no
    // copy may start after the program has gone.
    if (m_services.closing()) {
        cancelRestart();
        return;
    }
    const QString copy = m_programDir + QLatin1Char('/') + copyName();
    QFile::remove(copy);
    QFile::copy(m_programDir + QLatin1Char('/') + m_programFile, copy);
    // A close during the wait ends it at once (as any handler's pause).
    m_services.waitMs(static_cast<std::uint32_t>(m_restartWaitMs));
    if (m_services.closing()) {
        cancelRestart();
        return;
    }
    m_services.shell().startHidden(copy, {QStringLiteral("UPDATE")});
    emit restartRequested();
}

QString Updater::librariesDifferText() {
    return tr("Новая версия программы требует других библиотек и не может заменить эту копию.\n"
              "Установите её заново: установщиком или архивом с сайта программы.");
}

void Updater::cancelRestart() {
    removeOwnFile(versionPath());
    m_services.log(QStringLiteral("Обновление отменено: программа закрыта до перезапуска."));
}
