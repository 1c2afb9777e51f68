#pragma once

#include "update/UpdateConfig.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class Services;

// The version check and the self-update: once per run the maker's version
// document is fetched; a newer version makes "Обновление" available, and its
// click downloads, checks and installs the new program through a copy of the
// running one, restarted with "UPDATE". The bodies go to the file "version"
// beside the program as they arrive.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(Services& services, const UpdateConfig& config, const QString& programDir,
            const QString& programFile, int programVersion, int restartWaitMs, QObject* parent = nullptr);
    ~Updater() override;

    // The check timer's tick.
    void TimerHTTPGetVersionTimer();
    // The user asks for the update.
    void Menu_Update();
    // The program closes: a request under way ends without a word.
    void stop();

    bool menuUpdateEnabled() const { return m_menuEnabled; }
    // The checksum line first, then the release notes.
    const QStringList& ListVersion() const { return m_listVersion; }
    bool requestRunning() const { return m_reply != nullptr; }

    QUrl versionUrl() const;
    QUrl programUrl() const;
    QString versionPath() const;
    // "Velkor_V9" beside the program (".exe" on Windows).
    QString copyName() const;
    // What the user is told of a release for other libraries than this copy's.
    static QString librariesDifferText();

signals:
    void menuUpdateEnabledChanged(bool enabled);
    // An accepted download: the copy has been started, the program must close.
    void restartRequested();
    // A request and everything it led to are over.
    void requestEnded();

private:
    enum class Doc { Version, Program };
    void get(Doc doc);
    void openBody();
    void readBody();
    void requestFinished();
    void requestFailed(Doc doc);
    void bodyNotWritten();
    void writeFailed(Doc doc);
    void cancelRestart();
    void versionStep();
    void downloadStep();
    void setMenuUpdateEnabled(bool on);
    bool bodyWanted() const;

    Services& m_services;
    UpdateConfig m_config;
    QString m_programDir;
    QString m_programFile;
    int m_programVersion;
    int m_restartWaitMs;
    // Made at the first request: most runs never get that far.
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    Doc m_doc = Doc::Version;
    QFile m_body;
    qint64 m_received = 0;
    bool m_tooLarge = false;
    bool m_writeFailed = false;
    bool m_stopped = false;
    bool m_menuEnabled = false;
    QStringList m_listVersion;
    qint64 m_documentVersion = 0;
};
