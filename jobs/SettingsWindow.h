#pragma once

#include "calc/CalculateSetting.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QSlider;
class QSpinBox;

// The modal dialog "Settings of calculation". It edits its own copy of a record and never
// touches the settings store. A caller constructs it with a copy of its record (showStreets
// true for the main window, false for the jobs window, whose form has no street rows and keeps
// the modes), runs exec(), copies `setting` back when that returned Accepted, then
// deleteLater()s the dialog either way.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    SettingsWindow(CalculateSetting initial, bool withStreets, QWidget* parent);

    // A street's mode as the dialog's combos name it ("Local A2 High", "Remote" for the river
    // server); "Calculation server" for a street calculated remotely.
    static QString ModeCaption(int street, qint32 mode);

    // The edited copy; "Ok" writes the form into it.
    CalculateSetting setting;

public slots:
    void PushOk();
    void ChangeType(int index);
    void ChangeSlider(int value);

private:
    // One street's row. A row the user never touched leaves its stored mode alone, so a mode
    // that the combos cannot show (a turn on the CFRM engine, a remote street) survives "Ok".
    struct StreetRow {
        QComboBox* algorithm = nullptr;
        QComboBox* accuracy = nullptr;
        bool edited = false;
    };

    void buildOptions(QGridLayout* grid);
    QGridLayout* buildStreetRows();
    int streetOfSender() const;
    void showAccuracyOf(int street, int algorithm);
    void applyFlopAlgorithm(int algorithm);
    void enableFlopOptions(bool compression, bool abstraction);

    bool showStreets;
    StreetRow streets_[CalculateSetting::kStreetCount];
    QComboBox* loadNextStreet_ = nullptr;
    QLabel* compressionCaption_ = nullptr;
    QComboBox* compression_ = nullptr;
    QLabel* abstractionCaption_ = nullptr;
    QComboBox* abstraction_ = nullptr;
    QSpinBox* numCPU_ = nullptr;
    QSlider* linearMode_ = nullptr;
    QLabel* linearModeText_ = nullptr;
};
