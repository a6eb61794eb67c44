#pragma once

#include "calc/CalculateSetting.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class SituationFileTable;

// "Jobs": the job files of the Input, Output and Error folders in one table, the jobs' own
// calculation settings (one algorithm and one accuracy for every street), and the batch run
// of every Input job on the parent main window ("Run Calculate").
class JobsWindow : public QDialog {
    Q_OBJECT

public:
    // The folders, by type, in this order everywhere.
    enum FolderType { kInput, kOutput, kError, kFolderTypeCount };
    // "Input", "Output", "Error".
    static QString FolderName(int type);

    JobsWindow(CalculateSetting setting, QWidget* parent);

    QString folderPaths[kFolderTypeCount];
    CalculateSetting jobsSetting;
    SituationFileTable* table = nullptr;

signals:
    void OpenSituation(QString FilePath);

public slots:
    void SelectionChanged();
    // Appends the rows of one folder's job files.
    void RefreshFolder(int type);
    // Lists all three folders again.
    void RefreshFolder();
    void PushPath();
    void PushRun();
    void PushSetting();
    void PushRename();
    void PushDelete();
    void PushMove();
    void ChangeAlgorithm(int index);
    void ChangeAccuracy(int index);
    void ReadCalculateSetting();
    void WriteCalculateSetting();
    void SituationsDoubleClick(QTableWidgetItem* item);

private:
    void createCommandRows();
    void createFolderRows();
    // The folder type of the sender among `buttons`; Input for any other sender.
    int typeOfSender(QPushButton* const (&buttons)[kFolderTypeCount]) const;
    void setStreetModes(int algorithm, int accuracy);
    void showStreetModes();

    QComboBox* algorithmBox = nullptr;
    QComboBox* accuracyBox = nullptr;
    QLabel* streetModesLabel = nullptr;
    QPushButton* renameButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* moveButtons[kFolderTypeCount] = {};
    QPushButton* pathButtons[kFolderTypeCount] = {};
    QLineEdit* pathEdits[kFolderTypeCount] = {};
};
