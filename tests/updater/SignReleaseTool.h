/*
 * Runs the signing tool as a child process and collects its exit code and trimmed standard output;
 * ReadAll reads a whole file or gives empty.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The publisher's tool, run as its publisher would.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

inline ToolRun RunSignRelease(const QStringList& arguments, const QString& workingFolder = QString())
{
    QProcess tool;
    // An empty folder leaves QProcess in the current directory.
    tool.setWorkingDirectory(workingFolder);
    tool.start(QStringLiteral(SIGN_RELEASE_PROGRAM), arguments);
    // On a 10 second timeout, the default exitCode of -1 makes the run count as failed.
    if (!tool.waitForFinished(10000))
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput().trimmed()};
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
