#pragma once

#include "updater/ContentHasher.h"
#include "updater/UpdateList.h"

#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QTextEdit;
class StagedUpdate;

// The updater's only window. It fetches the signed update list from the base address, finds
// the local files that are missing or differ, downloads them one after the other into a
// staging folder, checks each against the list, moves them all into the working folder once
// every one has arrived, and offers to start the main program again.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `publicKey`: the release key text the list's signature is checked with.
    MainWindow(QString baseUrl, QString programCommand, QByteArray publicKey);
    ~MainWindow() override;

    // The updater's run: the window until it closes. Its exit status is 0 once the update is in
    // place (or nothing needed one) and non-zero when it failed, was refused or was left
    // unfinished, so that whoever started the updater can tell.
    static int Run(const QString& baseUrl, const QString& programCommand, const QByteArray& publicKey);

public slots:
    void UpdateCheckFinished();
    void UpdateSignatureFinished();
    void NextUpdatFile();
    void UpdateFileData();
    void UpdateFileProgress(qint64 bytesReceived, qint64 bytesTotal);
    void UpdateFileFinished();

private:
    QNetworkReply* Get(const QString& name);
    void StartUpdate(const std::vector<UpdateFileEntry>& changed);
    void InstallAndAsk();
    void RestartProgram();
    // Shows an "Update error" box, drops what was staged and closes the window.
    void Fail(const QString& text, const QString& informativeText);

    QProgressBar* progressBar = nullptr;
    QTextEdit* logView = nullptr;
    QNetworkAccessManager* networkManager = nullptr;
    QPointer<QNetworkReply> checkReply;
    QPointer<QNetworkReply> signatureReply;
    QPointer<QNetworkReply> fileReply;
    std::deque<UpdateFileEntry> queue;   // still to download; the front is the current one
    std::vector<UpdateFileEntry> staged;   // downloaded and checked, in list order
    QString baseUrl;
    QString programCommand;
    QByteArray publicKey;
    QString programFolder;
    QByteArray listText;
    QString logText;
    qint64 totalBytes = 0;
    qint64 doneBytes = 0;
    int fileCount = 0;
    std::unique_ptr<StagedUpdate> staging;
    QFile stagedFile;
    ContentHasher received;
    qint64 receivedBytes = 0;
    bool writeFailed = false;
    bool oversized = false;   // more bytes came than the list gives for the file
    bool updated = false;     // every changed file is in place
};
