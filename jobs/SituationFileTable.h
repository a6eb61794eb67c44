#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

class QPushButton;

// Moves the file `from` to `to`. A file already at `to` is removed first, so the move
// replaces it the same way on every platform; when `to` is `from` itself nothing happens.
// False when the file system refuses.
bool MoveReplacing(const QString& from, const QString& to);

// A name the user typed for a file or a folder: one path component, so neither a path
// separator nor "..".
bool IsPlainName(const QString& name);

// The table of situation files shared by the jobs and explorer windows: one row per file,
// the name, board, effective stack, start pot, the two ranges and the Nash distance from
// the file's description, and a last column that each window fills its own way. Column 0
// of every row carries the row's path under the user role. The file commands (rename,
// delete, move) work on the selected rows and ask their questions through the user interface.
class SituationFileTable : public QTableWidget {
    Q_OBJECT

public:
    enum Column { kName, kCards, kEffStack, kStartPot, kRange1, kRange2, kNashDist, kLast, kColumnCount };

    SituationFileTable(const QString& lastHeader, int lastWidth, QWidget* parent);

    // Appends the row of the situation file at path, with lastText (and lastData under the
    // user role, when valid) in the last column. False, with nothing appended, when the
    // file's description cannot be read.
    bool appendSituation(const QString& path, const QString& lastText, const QVariant& lastData = QVariant());
    // Appends a row that holds only its name cell: text and path.
    void appendNameRow(const QString& text, const QString& path);
    // Empties the table, rows included.
    void removeRows();

    // The paths of the selected rows, one per row.
    QStringList selectedPaths() const;
    // The path of the current row, or empty without one.
    QString currentPath() const;

    // Enables the file commands the selection allows: "Delete" unless ".." is selected,
    // "Rename" for exactly one row, the move buttons when no folder is selected.
    void enableCommands(QPushButton* rename, QPushButton* remove, const QList<QPushButton*>& moves) const;

    // The file commands. Each answers whether it changed anything the table shows, so the
    // window knows to refresh.
    // Asks for a new base name of the selected row's file (the last one when several);
    // its suffix stays.
    bool renameSelected();
    // Asks once, then removes every selected file; folders stay.
    bool deleteSelected();
    // Moves the selected files into target, asking before a file there is replaced.
    bool moveSelected(const QString& target);
};

// Checks a name the user typed for a new file or folder (kind "File" or "Folder"): it must
// not be empty, must be plain, and nothing may stand at newPath, where it puts newName.
// Otherwise shows why in an "Error" box and answers false.
bool CheckNewName(const QString& kind, const QString& typed, const QString& newName, const QString& newPath);

// The small dialog that asks for one name ("Rename File", "Create Folder"): a "Name:" line
// holding `name` at first, "Ok" and "Cancel". True, with `name` replaced by what the user
// typed, when the user pressed "Ok".
bool AskForName(QWidget* parent, const QString& title, QString& name);
