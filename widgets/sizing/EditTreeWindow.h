#pragma once

#include "model/settings/BetSizing.h"

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// The "Edit Sizing" dialog. The form edits a working copy of the caller's plan; only Apply
// writes it back. Save stores the form as a sizing file; a click in the tree of saved plans
// loads one into the form. Deletes itself when closed.
class EditTreeWindow : public QDialog {
    Q_OBJECT

public:
    EditTreeWindow(BetSizing* plan, QWidget* parent);

public slots:
    void ChangePotType(int index);
    void ToggleArounBox(bool toggled);
    void PushSaveButton();
    void FormToBetSizing();
    void BetSizingToForm();
    void PushApplyButton();
    void PushCancelButton();
    // The serial form and the folder listing use no state of the dialog; they live in the model,
    // and these are reached by name only.
    std::optional<BetSizing> GetBetSizingFromBuffer(const QByteArray& buffer) const;
    QByteArray GetBufferFromBetSizing(const BetSizing& plan) const;
    QList<QTreeWidgetItem*> GetBetSizings(const QDir& CurDir) const;
    bool CompareBetSizing(const BetSizingConfig& first, const BetSizingConfig& second) const;
    void ChooseBetSizing(QTreeWidgetItem* item, int column);

private:
    // Each row edits one street and slot; the raise side sets all three raise levels at once.
    static constexpr int kEditedSlotCount = 3;
    static constexpr int kRowCount = kStreetCount * kEditedSlotCount;
    enum Side { Bet, Raise, SideCount };

    // The widgets of one side of one row: the size type and, sharing one place, the
    // percentage and the fixed amount that only some types show.
    struct SizeEditor {
        QComboBox* type = nullptr;
        QComboBox* percent = nullptr;
        QDoubleSpinBox* fixed = nullptr;
    };

    void buildSizesGroup();
    void buildConfigGroup();
    void buildTree();
    void buildButtons();
    SizeEditor makeSizeEditor(QGroupBox* group, Side side, int row, int x, int y);
    // The stored size that an editor's widgets stand for, and the reverse; selecting the type
    // shows or hides the percentage and the amount.
    static float sizeOf(const SizeEditor& editor);
    static void showSize(float size, const SizeEditor& editor);
    void fillTree();

    BetSizing* plan_;
    BetSizing working_;

    SizeEditor editors_[SideCount][kRowCount];
    QComboBox* maxBets_ = nullptr;
    QCheckBox* firstActionAllIn_ = nullptr;
    QCheckBox* lastActionAllIn_ = nullptr;
    QCheckBox* roundToNearest_ = nullptr;
    QDoubleSpinBox* roundStep_ = nullptr;
    QSpinBox* allInThreshold_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* deleteDonkBet_ = nullptr;
    QTreeWidget* tree_ = nullptr;
};
