#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class SituationFileTable;

// "Explorer Situations": browses the situation files below a root folder, with their
// descriptions, walks into sub-folders, filters the rows by name, renames, deletes and moves
// files, creates folders and opens a situation in the main window. The root is the setting
// "Explorer->Directory"; walking only changes the folder being viewed.
class ExplorerWindow : public QDialog {
    Q_OBJECT

public:
    explicit ExplorerWindow(QWidget* parent);

    QString currentFolder;
    SituationFileTable* table = nullptr;

signals:
    void OpenSituation(QString FilePath);

public slots:
    void RefreshFolder();
    void PushRename();
    void PushDelete();
    void PushMove();
    void PushCreateFolder();
    void SelectionChanged();
    void PushPath();
    void EditFilter(QString nFilter);
    void SituationsDoubleClick(QTableWidgetItem* item);

private:
    // A folder row is shown unless it is a link that leads out of the root.
    bool isListedFolder(const QString& path) const;
    // The folder dialog of the move and the root, starting at the folder being viewed.
    QString askFolder() const;
    // Lists a folder or announces a file; `closeAfterOpen` for a double click.
    void openPath(const QString& path, bool closeAfterOpen);

    QPushButton* renameButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* moveButton = nullptr;
    QLineEdit* filterEdit = nullptr;
    QLineEdit* rootEdit = nullptr;
    QCheckBox* autoOpenCheck = nullptr;
};
