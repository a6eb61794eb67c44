/*
 * Edits a bet-sizing plan in a modal window that deletes itself when closed. The constructor
 * copies the plan into working_, builds the size editors, the config group, the file tree and the
 * buttons, then loads working_ into the controls with BetSizingToForm. FormToBetSizing reads the
 * controls back into working_: Save writes that copy to a chosen file, Apply also copies it over
 * the caller's plan, and choosing a file in the tree replaces working_ and reloads the form. Each
 * size is stored as one float: a fraction of the pot, a negative fixed amount, or a preset value.
 */
#include "widgets/sizing/EditTreeWindow.h"

#include "model/settings/UserInterface.h"
#include "widgets/sizing/BetSizingTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <cmath>

namespace {

// The items of the size-type combo boxes, in their order.
enum SizeType { None, HalfPot, TwoThirdsPot, ThreeQuartersPot, PercentOfPot, Pot, AllIn, Fixed };
// Listed in SizeType order: a combo box's index is read directly as a SizeType in ChangePotType,
// sizeOf and showSize.
const char* const kSizeTypeTexts[] = {"None", "1/2 Pot", "2/3 Pot", "3/4 Pot",
                                      "% of Pot", "Pot", "All In", "Fixed"};

// The types that stand for one stored size each.
struct PresetSize {
    SizeType type;
    float size;
};
// showSize matches stored sizes against these exact floats, so 0.6666667 shows as 2/3 Pot while
// 0.67 shows as a percentage.
constexpr PresetSize kPresetSizes[] = {
    {None, 0.0f}, {HalfPot, 0.5f}, {TwoThirdsPot, 0.6666667f},
    {ThreeQuartersPot, 0.75f}, {Pot, 1.0f}, {AllIn, kAllInSize},
};

// Offered suggestions only; the box is editable, so any whole percent from 0 to 1000 can be typed.
const char* const kPercentTexts[] = {"30", "40", "50", "60", "70", "80", "90", "100", "110"};
// One label per street, indexed by row / kEditedSlotCount.
const char* const kStreetLabels[] = {"Flop:", "Turn:", "River:"};

constexpr int kRowSpacing = 30;
constexpr int kFirstRowY = 45;
constexpr int kMaxBetsLimit = 5;
constexpr int kMinAllInThreshold = 30;
constexpr int kMaxAllInThreshold = 100;

// `value` cut to an integer within [low, high]; a value that is no number gives `low`.
int TruncatedWithin(float value, int low, int high)
{
    // A NaN fails this comparison and lands on low, as does 20 within 30 to 100.
    if (!(value >= float(low)))
        return low;
    // Within 30 to 100, 45.7 gives 45 and 250 gives 100.
    return value >= float(high) ? high : int(value);
}

} // namespace

EditTreeWindow::EditTreeWindow(BetSizing* plan, QWidget* parent)
    : QDialog(parent), plan_(plan), working_(*plan)
{
    // The window deletes itself when closed, which includes closing through Apply or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(850, 380);
    setWindowTitle(QStringLiteral("Edit Sizing"));

    // The controls must exist before BetSizingToForm fills them, and the window shows itself only
    // once they are filled.
    buildSizesGroup();
    buildConfigGroup();
    buildTree();
    buildButtons();
    BetSizingToForm();
    show();
}

EditTreeWindow::SizeEditor EditTreeWindow::makeSizeEditor(QGroupBox* group, Side side, int row,
                                                          int x, int y)
{
    // Object names combine side, control and row, such as betType0 or raisePercent2.
    const QString prefix = side == Bet ? QStringLiteral("bet") : QStringLiteral("raise");
    const QString number = QString::number(row);
    SizeEditor editor;

    editor.type = new QComboBox(group);
    editor.type->setObjectName(prefix + QStringLiteral("Type") + number);
    for (const char* text : kSizeTypeTexts)
        editor.type->addItem(QString::fromLatin1(text));
    editor.type->setGeometry(x, y, 85, 22);
    // Switches which of the two detail controls this row shows.
    connect(editor.type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditTreeWindow::ChangePotType);

    // The percent and fixed controls share one place; ChangePotType shows at most one of them.
    editor.percent = new QComboBox(group);
    editor.percent->setObjectName(prefix + QStringLiteral("Percent") + number);
    editor.percent->setEditable(true);
    editor.percent->setValidator(new QIntValidator(0, 1000, editor.percent));
    for (const char* text : kPercentTexts)
        editor.percent->addItem(QString::fromLatin1(text));
    editor.percent->setGeometry(x + 90, y, 60, 22);
    editor.percent->hide();

    editor.fixed = new QDoubleSpinBox(group);
    editor.fixed->setObjectName(prefix + QStringLiteral("Fixed") + number);
    // A fixed amount from 0.01 to 40; a larger stored amount shows clamped to 40.
    editor.fixed->setRange(0.01, 40);
    editor.fixed->setSingleStep(1);
    editor.fixed->setDecimals(2);
    editor.fixed->setValue(1);
    editor.fixed->setAlignment(Qt::AlignCenter);
    editor.fixed->setGeometry(x + 90, y, 60, 22);
    editor.fixed->hide();
    return editor;
}

void EditTreeWindow::buildSizesGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Sizing of bets"), this);
    group->setGeometry(10, 10, 360, 320);
    (new QLabel(QStringLiteral("Size of Bet"), group))->setGeometry(50, 20, 150, 20);
    (new QLabel(QStringLiteral("Size of Raise"), group))->setGeometry(205, 20, 150, 20);

    for (int row = 0; row < kRowCount; ++row) {
        // Row 3 sits at y = 45 + 3 * 30 = 135.
        const int y = kFirstRowY + row * kRowSpacing;
        // A street label starts each group of kEditedSlotCount rows.
        if (row % kEditedSlotCount == 0)
            (new QLabel(QString::fromLatin1(kStreetLabels[row / kEditedSlotCount]), group))
                ->setGeometry(10, y, 40, 22);
        editors_[Bet][row] = makeSizeEditor(group, Bet, row, 50, y);
        editors_[Raise][row] = makeSizeEditor(group, Raise, row, 205, y);
    }
}

void EditTreeWindow::buildConfigGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Main config"), this);
    group->setGeometry(380, 10, 220, 320);

    (new QLabel(QStringLiteral("Players max # of bets"), group))->setGeometry(10, 20, 200, 20);
    maxBets_ = new QComboBox(group);
    maxBets_->setObjectName(QStringLiteral("maxBets"));
    // Item i holds the count i + 1, which BetSizingToForm relies on when it picks index maxBets -
    // 1.
    for (int count = 1; count <= kMaxBetsLimit; ++count)
        maxBets_->addItem(QString::number(count));
    maxBets_->setGeometry(10, 42, 80, 22);

    firstActionAllIn_ = new QCheckBox(QStringLiteral("First action all in"), group);
    firstActionAllIn_->setGeometry(10, 75, 200, 20);
    lastActionAllIn_ = new QCheckBox(QStringLiteral("Last action always all in"), group);
    lastActionAllIn_->setGeometry(10, 100, 200, 20);

    roundToNearest_ = new QCheckBox(QStringLiteral("Round bet to nearest"), group);
    roundToNearest_->setGeometry(10, 125, 140, 20);
    roundStep_ = new QDoubleSpinBox(group);
    roundStep_->setObjectName(QStringLiteral("roundStep"));
    roundStep_->setRange(0.01, 10);
    roundStep_->setAlignment(Qt::AlignCenter);
    // Enabled only while the rounding box is checked, through ToggleArounBox.
    roundStep_->setEnabled(false);
    roundStep_->setGeometry(150, 123, 60, 22);
    connect(roundToNearest_, &QCheckBox::toggled, this, &EditTreeWindow::ToggleArounBox);

    (new QLabel(QStringLiteral("All-in if more than % of stack"), group))
        ->setGeometry(10, 155, 200, 20);
    allInThreshold_ = new QSpinBox(group);
    allInThreshold_->setObjectName(QStringLiteral("allInThreshold"));
    allInThreshold_->setRange(kMinAllInThreshold, kMaxAllInThreshold);
    allInThreshold_->setAlignment(Qt::AlignCenter);
    allInThreshold_->setGeometry(10, 177, 80, 22);

    (new QLabel(QStringLiteral("Name"), group))->setGeometry(10, 210, 200, 20);
    name_ = new QLineEdit(group);
    name_->setObjectName(QStringLiteral("name"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setGeometry(10, 232, 200, 22);

    deleteDonkBet_ = new QCheckBox(QStringLiteral("Delete donk bet"), group);
    deleteDonkBet_->setGeometry(10, 265, 200, 20);
    auto* save = new QPushButton(QStringLiteral("Save"), group);
    save->setGeometry(10, 288, 100, 25);
    connect(save, &QPushButton::clicked, this, &EditTreeWindow::PushSaveButton);
}

void EditTreeWindow::buildTree()
{
    tree_ = new QTreeWidget(this);
    tree_->setHeaderLabels({QStringLiteral("Bet Sizings")});
    tree_->setGeometry(610, 10, 230, 320);
    connect(tree_, &QTreeWidget::itemClicked, this, &EditTreeWindow::ChooseBetSizing);
    fillTree();
}

void EditTreeWindow::buildButtons()
{
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setGeometry(630, 340, 100, 30);
    connect(apply, &QPushButton::clicked, this, &EditTreeWindow::PushApplyButton);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(740, 340, 100, 30);
    connect(cancel, &QPushButton::clicked, this, &EditTreeWindow::PushCancelButton);
}

void EditTreeWindow::fillTree()
{
    // Cleared first, so a refill after a save lists each file once.
    tree_->clear();
    tree_->addTopLevelItems(::GetBetSizings(QDir(QString::fromLatin1(kBetSizingFolder))));
}

void EditTreeWindow::ChangePotType(int index)
{
    // The sender is looked for among the editors of both sides; only the controls of its own row
    // change.
    for (auto& side : editors_)
        for (SizeEditor& editor : side)
            if (editor.type == sender()) {
                editor.percent->setVisible(index == PercentOfPot);
                editor.fixed->setVisible(index == Fixed);
            }
}

void EditTreeWindow::ToggleArounBox(bool toggled) { roundStep_->setEnabled(toggled); }

void EditTreeWindow::PushSaveButton()
{
    // The dialog starts in the plans' folder only when it exists, and plans saved elsewhere
    // would never show in the sizing menus.
    QDir().mkpath(QLatin1String(kBetSizingFolder));
    // The dialog starts with the typed name inside the sizing folder.
    const QString start =
        QStringLiteral("./%1/").arg(QLatin1String(kBetSizingFolder)) + name_->text();
    const QString path = UserInterface::instance().getSaveFileName(
        QStringLiteral("Save Sizing"), start, QStringLiteral("*.bin"));
    // A cancelled dialog leaves working_ untouched.
    if (path.isEmpty())
        return;
    // The form is read into working_ only once a path is chosen; working_ keeps it even without
    // Apply.
    FormToBetSizing();
    // The tree is refilled only after a successful write, so the new file then appears in it.
    if (WriteBetSizingFile(path, working_))
        fillTree();
}

float EditTreeWindow::sizeOf(const SizeEditor& editor)
{
    switch (editor.type->currentIndex()) {
    case PercentOfPot:
        // A typed 75 gives 0.75; text that is not a number gives 0.
        return editor.percent->currentText().toFloat() / 100.0f;
    case Fixed:
        // Fixed amounts are stored negative: 2.5 chips becomes -2.5, which showSize tells apart by
        // its sign.
        return -float(editor.fixed->value());
    default:
        // None and the presets take their size from kPresetSizes; an index in neither, such as -1
        // for no selection, gives 0.
        for (const PresetSize& preset : kPresetSizes)
            if (preset.type == editor.type->currentIndex())
                return preset.size;
        return 0.0f;
    }
}

void EditTreeWindow::FormToBetSizing()
{
    for (int row = 0; row < kRowCount; ++row) {
        // Row r edits slot r % kEditedSlotCount of street r / kEditedSlotCount.
        const int street = row / kEditedSlotCount;
        const int slot = row % kEditedSlotCount;
        auto& levels = working_.sizes[street];
        // Level 0 is the first bet; every raise level from 1 up gets the single raise size of this
        // row.
        levels[0][slot] = sizeOf(editors_[Bet][row]);
        const float raiseSize = sizeOf(editors_[Raise][row]);
        for (int level = 1; level < kBetLevelCount; ++level)
            levels[level][slot] = raiseSize;
    }
    // The form has no place for the last slot.
    for (auto& levels : working_.sizes)
        for (auto& level : levels)
            for (int slot = kEditedSlotCount; slot < kSizeSlotCount; ++slot)
                level[slot] = 0.0f;

    // The items hold the counts 1 to 5, so the text converts directly.
    working_.maxBets = maxBets_->currentText().toInt();
    working_.firstActionAllIn = firstActionAllIn_->isChecked();
    working_.lastActionAllIn = lastActionAllIn_->isChecked();
    working_.roundToNearest = roundToNearest_->isChecked();
    working_.roundStep = float(roundStep_->value());
    working_.allInThreshold = float(allInThreshold_->value());
    working_.name = name_->text();
    working_.deleteDonkBet = deleteDonkBet_->isChecked();
}

void EditTreeWindow::showSize(float size, const SizeEditor& editor)
{
    // Presets are tried first by exact equality, so a typed 50 percent comes back as 1/2 Pot when
    // the form is loaded again.
    for (const PresetSize& preset : kPresetSizes)
        if (size == preset.size) {
            editor.type->setCurrentIndex(preset.type);
            return;
        }
    // A negative size is a fixed amount; the amount is set before the type, so the detail control
    // that appears already holds it.
    if (size < 0) {
        editor.fixed->setValue(std::fabs(size));
        editor.type->setCurrentIndex(Fixed);
    } else {
        // Shown as a whole percent: 0.333 shows as 33.
        editor.percent->setEditText(QString::number(double(size) * 100.0, 'f', 0));
        editor.type->setCurrentIndex(PercentOfPot);
    }
}

void EditTreeWindow::BetSizingToForm()
{
    for (int row = 0; row < kRowCount; ++row) {
        const auto& levels = working_.sizes[row / kEditedSlotCount];
        const int slot = row % kEditedSlotCount;
        showSize(levels[0][slot], editors_[Bet][row]);
        // Only level 1 is shown for raises; FormToBetSizing writes that one size to every raise
        // level.
        showSize(levels[1][slot], editors_[Raise][row]);
    }

    // Clamped in working_ itself, so a stored 0 or 9 shows, and later saves, as 1 or 5.
    working_.maxBets = qBound(1, working_.maxBets, kMaxBetsLimit);
    maxBets_->setCurrentIndex(working_.maxBets - 1);
    firstActionAllIn_->setChecked(working_.firstActionAllIn);
    lastActionAllIn_->setChecked(working_.lastActionAllIn);
    roundToNearest_->setChecked(working_.roundToNearest);
    // The spin box clamps the step into 0.01 to 10.
    roundStep_->setValue(working_.roundStep);
    allInThreshold_->setValue(
        TruncatedWithin(working_.allInThreshold, kMinAllInThreshold, kMaxAllInThreshold));
    name_->setText(working_.name);
    deleteDonkBet_->setChecked(working_.deleteDonkBet);
}

void EditTreeWindow::PushApplyButton()
{
    // The form is read first and then copied over the caller's plan; accept then closes the
    // window, which deletes itself.
    FormToBetSizing();
    *plan_ = working_;
    accept();
}

void EditTreeWindow::PushCancelButton() { reject(); }

std::optional<BetSizing> EditTreeWindow::GetBetSizingFromBuffer(const QByteArray& buffer) const
{
    // The qualified calls reach the free functions of the same names, not these members, so they
    // do not recurse.
    return ::GetBetSizingFromBuffer(buffer);
}

QByteArray EditTreeWindow::GetBufferFromBetSizing(const BetSizing& plan) const
{
    return ::GetBufferFromBetSizing(plan);
}

QList<QTreeWidgetItem*> EditTreeWindow::GetBetSizings(const QDir& CurDir) const
{
    return ::GetBetSizings(CurDir);
}

bool EditTreeWindow::CompareBetSizing(const BetSizingConfig& first,
                                      const BetSizingConfig& second) const
{
    return ::CompareBetSizing(first, second);
}

void EditTreeWindow::ChooseBetSizing(QTreeWidgetItem* item, int /*column*/)
{
    // Folder items carry an empty path and are ignored.
    const QString path = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (path.isEmpty())
        return;
    // A file that fails to read leaves the form as it was; one that reads replaces all of
    // working_, its name included.
    if (std::optional<BetSizing> plan = ReadBetSizingFile(path)) {
        working_ = std::move(*plan);
        BetSizingToForm();
    }
}
