#pragma once

#include <QString>

#include <functional>

class QDropEvent;

// "Open" and "Save" of situation files as every window that keeps them offers them: the file
// dialog starts in `folder`, the folder of the last file chosen there, and a chosen file makes
// its own folder the next start, kept across runs in the setting `folderSetting`. A cancelled
// dialog changes nothing.

// Hands the chosen file to `open`; its folder is remembered whether or not it opened.
void OpenChosenSituation(QString& folder, const QString& folderSetting,
                         const std::function<void(const QString& path)>& open);
// Hands the chosen path to `save`, which answers whether the file was written (and has said
// why not); only a written file's folder is remembered.
void SaveChosenSituation(QString& folder, const QString& folderSetting,
                         const std::function<bool(const QString& path)>& save);

// Takes a drop of files onto a window: only the first of several files is opened, and only
// one on this machine; any other drop is left alone.
void OpenDroppedFile(QDropEvent& event, const std::function<void(const QString& path)>& open);
