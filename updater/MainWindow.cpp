/*
 * Runs an update as a chain of network replies, where each finished handler starts the next step.
 * It fetches the update list, then its signature, and checks both with the public key. It then
 * downloads each changed file in turn into a staging folder, hashing and writing the bytes as they
 * arrive. A file is kept only if it matches the listed digests and stays within the listed size.
 * Once the queue is empty the staged files are installed and the user is asked whether to start
 * the program again; any failure goes through Fail, which drops the queue and staging, reports the
 * error and closes the window.
 */
#include "updater/MainWindow.h"

#include "model/settings/UserInterface.h"
#include "updater/CommandLine.h"
#include "updater/HttpReply.h"
#include "updater/StagedUpdate.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString kErrorTitle = QStringLiteral("Update error");
const QString kCheckConnection =
    QStringLiteral("Check the internet connection and start again update.bat");
const QString kCheckRights = QStringLiteral("Check the right to record and start again update.bat");
const QString kNothingChanged = QStringLiteral("Nothing was changed");
constexpr int kUpdateFailedStatus = 1;

} // namespace

MainWindow::MainWindow(QString baseUrl, QString programCommand, QByteArray publicKey)
    : QMainWindow(nullptr, Qt::WindowMinimizeButtonHint),
      baseUrl(std::move(baseUrl)),
      programCommand(std::move(programCommand)),
      publicKey(std::move(publicKey)),
      programFolder(QDir::currentPath())
{
    setFixedSize(360, 280);
    setWindowTitle(QStringLiteral("Updater"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    progressBar = new QProgressBar(central);
    progressBar->setGeometry(10, 10, 340, 20);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    logView = new QTextEdit(central);
    logView->setGeometry(10, 40, 340, 230);
    logView->setReadOnly(true);
    networkManager = new QNetworkAccessManager(this);
    // Every byte is checked against the signed list, wherever a redirect leads.
    networkManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    checkReply = Get(kUpdateListName);
    connect(checkReply, &QNetworkReply::finished, this, &MainWindow::UpdateCheckFinished);
    show();
}

MainWindow::~MainWindow() = default;

int MainWindow::Run(const QString& baseUrl, const QString& programCommand, const QByteArray& publicKey)
{
    MainWindow window(baseUrl, programCommand, publicKey);
    const int status = QApplication::exec();
    // An exit status of 0 counts as success only when the install ran; an early close after Fail
    // or by hand returns 1 instead.
    return status != 0 || window.updated ? status : kUpdateFailedStatus;
}

QNetworkReply* MainWindow::Get(const QString& name)
{
    // Names are appended to baseUrl as they are, so baseUrl must end where a file name can follow.
    return networkManager->get(QNetworkRequest(QUrl(baseUrl + name)));
}

void MainWindow::UpdateCheckFinished()
{
    // deleteLater frees the reply only after this handler returns, so it can still be read below.
    checkReply->deleteLater();
    if (HttpReplyFailed(checkReply)) {
        Fail(QStringLiteral("Update info can not be checking"), kCheckConnection);
        return;
    }
    listText = checkReply->readAll();
    signatureReply = Get(kUpdateSignatureName);
    connect(signatureReply, &QNetworkReply::finished, this, &MainWindow::UpdateSignatureFinished);
}

void MainWindow::UpdateSignatureFinished()
{
    signatureReply->deleteLater();
    const UpdateList list = ReadUpdateList(
        listText, HttpReplyFailed(signatureReply) ? QByteArray() : signatureReply->readAll(), publicKey);
    switch (list.problem) {
    case UpdateListProblem::NotSigned:
        Fail(QStringLiteral("Update info can not be verified"),
             QStringLiteral("Its signature is missing or wrong. ") + kNothingChanged);
        return;
    case UpdateListProblem::Damaged:
        Fail(QStringLiteral("Update info is damaged"), kNothingChanged);
        return;
    case UpdateListProblem::None:
        StartUpdate(ChangedFiles(programFolder, list.entries));
        return;
    }
}

void MainWindow::StartUpdate(const std::vector<UpdateFileEntry>& changed)
{
    for (const UpdateFileEntry& entry : changed) {
        queue.push_back(entry);
        totalBytes += entry.size;
    }
    fileCount = int(queue.size());
    // Staging is made only when something changed. With an empty queue, NextUpdatFile goes
    // straight to InstallAndAsk, which skips installing and still reports success.
    if (!queue.empty()) {
        staging = std::make_unique<StagedUpdate>(programFolder);
        if (!staging->isValid()) {
            Fail(programFolder + QStringLiteral(" can not be writen"), kCheckRights);
            return;
        }
    }
    NextUpdatFile();
}

void MainWindow::NextUpdatFile()
{
    if (queue.empty()) {
        InstallAndAsk();
        return;
    }
    // Each file gets the staged slot numbered by how many files are already staged.
    stagedFile.setFileName(staging->stagedPath(int(staged.size())));
    if (!stagedFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(queue.front().path + QStringLiteral(" can not be writen"), kCheckRights);
        return;
    }
    // Per-file state is cleared here because the same members serve every download in turn.
    received.reset();
    receivedBytes = 0;
    writeFailed = false;
    oversized = false;
    fileReply = Get(queue.front().path);
    connect(fileReply, &QNetworkReply::readyRead, this, &MainWindow::UpdateFileData);
    connect(fileReply, &QNetworkReply::downloadProgress, this, &MainWindow::UpdateFileProgress);
    connect(fileReply, &QNetworkReply::finished, this, &MainWindow::UpdateFileFinished);
}

void MainWindow::UpdateFileData()
{
    // After abort the reply is no longer open, yet readyRead or the finished handler may still
    // call in.
    if (!fileReply->isOpen())   // aborted
        return;
    const QByteArray chunk = fileReply->readAll();
    if (chunk.isEmpty())
        return;
    receivedBytes += chunk.size();
    received.addData(chunk);
    writeFailed = writeFailed || stagedFile.write(chunk) != chunk.size();
    // The signed size bounds what a file may take in the staging folder.
    const qint64 listedSize = queue.front().size;
    // A listed size of 0 puts no bound on the file. Otherwise one byte past it marks the file
    // oversized, and the download is aborted.
    oversized = listedSize > 0 && receivedBytes > listedSize;
    if (writeFailed || oversized)
        fileReply->abort();
}

void MainWindow::UpdateFileProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (queue.empty())
        return;
    // For example, with 1000 bytes listed in all, 400 done and 100 of the current file received,
    // the bar reads 50. With no sizes listed, it counts staged files out of fileCount instead.
    const qint64 overall = totalBytes > 0
                               ? (doneBytes + bytesReceived) * 100 / totalBytes
                               : qint64(staged.size()) * 100 / fileCount;
    progressBar->setValue(int(std::clamp<qint64>(overall, 0, 100)));
    const QString share = bytesTotal > 0
                              ? QString::number(bytesReceived * 100 / bytesTotal) + QLatin1Char('%')
                              : QString::number(bytesReceived) + QStringLiteral(" bytes");
    logView->setPlainText(logText + queue.front().path + QStringLiteral(" - ") + share);
}

void MainWindow::UpdateFileFinished()
{
    // Reads any bytes still buffered in the reply, so the hash and the staged file are complete
    // before they are checked.
    UpdateFileData();
    fileReply->deleteLater();
    stagedFile.close();
    const UpdateFileEntry entry = queue.front();
    // Write failures are reported before download ones, since an aborted write also leaves a
    // failed reply and a wrong hash.
    if (writeFailed || stagedFile.error() != QFileDevice::NoError) {
        Fail(entry.path + QStringLiteral(" can not be writen"), kCheckRights);
        return;
    }
    if (oversized || HttpReplyFailed(fileReply) || !received.matches(entry)) {
        Fail(entry.path + QStringLiteral(" can not be download"), kCheckConnection);
        return;
    }
    logText += entry.path + QStringLiteral("\r\n");
    logView->setPlainText(logText);
    doneBytes += entry.size;
    staged.push_back(entry);
    queue.pop_front();
    NextUpdatFile();
}

void MainWindow::InstallAndAsk()
{
    QString failedPath;
    // staging is null when nothing changed, and then there is nothing to install.
    if (staging && !staging->install(staged, &failedPath)) {
        Fail(failedPath + QStringLiteral(" can not be writen"), kCheckRights);
        return;
    }
    staging.reset();
    updated = true;
    progressBar->setValue(100);
    const UserInterface::Button answer = UserInterface::instance().askButtonsInformed(
        UserInterface::Icon::Information, QStringLiteral("Update success"),
        QStringLiteral("Update was successful"), QStringLiteral("Run a program update?"),
        UserInterface::Yes | UserInterface::No);
    if (answer == UserInterface::Yes)
        RestartProgram();
    close();
}

void MainWindow::RestartProgram()
{
    QStringList words = SplitCommandLine(programCommand);
    if (words.isEmpty())
        return;
    // Never through a shell, and never by a bare name that a search path would resolve.
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(words.takeFirst());
    if (!QProcess::startDetached(program, words, programFolder))
        UserInterface::instance().askButtonsInformed(
            UserInterface::Icon::Critical, kErrorTitle, program + QStringLiteral(" can not be started"),
            QStringLiteral("Start it again by hand"), UserInterface::Ok);
}

void MainWindow::Fail(const QString& text, const QString& informativeText)
{
    // Clearing the queue makes a later progress signal return early instead of reading an empty
    // queue.
    queue.clear();
    stagedFile.close();
    staging.reset();
    UserInterface::instance().askButtonsInformed(UserInterface::Icon::Critical, kErrorTitle, text,
                                                 informativeText, UserInterface::Ok);
    close();
}
