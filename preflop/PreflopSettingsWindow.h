#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Settings of preflop calculation": accuracy, compression, the engine's CPU cores and
// whether solved flops are saved, and where. The opener passes its values, runs exec() and,
// only when that returns Accepted, takes the five values back.
class PreflopSettingsWindow : public QDialog {
    Q_OBJECT

public:
    PreflopSettingsWindow(int accuracy, int mtype, int numCPU, int saveFlops, QString flopFolder, QWidget* parent);

public slots:
    void PushOk();
    void PushFolder();
    void CheckSaveFlops(bool flag);

public:
    QLabel* accuracyLabel = nullptr;
    QComboBox* accuracyCombo = nullptr;
    QLabel* compressionLabel = nullptr;
    QComboBox* compressionCombo = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    int accuracy = 0;
    int mtype = 0;
    int numCPU = 1;
    int saveFlops = 0;
    QString flopFolder;
    QLabel* cpuLabel = nullptr;
    QSpinBox* cpuSpin = nullptr;
    QCheckBox* saveFlopsCheck = nullptr;
    QPushButton* folderButton = nullptr;
    QLineEdit* folderEdit = nullptr;
};
