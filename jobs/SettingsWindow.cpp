/*
 * Edits a copy of a CalculateSetting in a fixed-size modal dialog. It covers loading the next
 * street, flop compression and abstraction, CPU cores and the approximate-mode share, plus, on
 * request, one algorithm and one accuracy combo per street. Nothing reaches `setting` until Ok,
 * which copies every option back, rewrites only the street modes whose combos the user changed,
 * and accepts; the caller reads `setting` afterwards. Choosing a flop algorithm enables or
 * disables the compression and abstraction options. ModeCaption turns a stored mode into the words
 * other windows show.
 */
#include "jobs/SettingsWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace {

enum Street { Flop, Turn, River };
const char* const kStreetCaptions[] = {"Flop", "Turn", "River"};
const char* const kStreetObjectNames[] = {"flop", "turn", "river"};

// Algorithm numbers as the flop and river combos list them.
constexpr int kLocalA1 = 0;
// Indices into the flop list of algorithmCaptions: the three local algorithms come first, then
// ESCFR at 3 and CSCFR at 4.
constexpr int kEscfr = 3;
constexpr int kCscfr = 4;
// On the river, index 3 is the remote entry after the three local ones.
constexpr int kRemote = 3;
// The flop modes that run the CFRM engine, whose abstraction the dialog offers.
constexpr int kFirstCfrmFlopMode = 12;
constexpr int kLastCfrmFlopMode = 19;

constexpr int kWidth = 260;
constexpr int kHeightWithStreets = 370;
constexpr int kHeightWithoutStreets = 320;
constexpr int kLinearModeStep = 5;
constexpr int kComboContentsLength = 6;

QStringList algorithmCaptions(int street)
{
    QStringList captions{QStringLiteral("Local A1"), QStringLiteral("Local A2"), QStringLiteral("Local A3")};
    // The flop list has five entries, the river four and the turn three, so one index can name
    // different algorithms on different streets.
    if (street == Flop)
        captions << QStringLiteral("ESCFR") << QStringLiteral("CSCFR");
    else if (street == River)
        captions << QStringLiteral("Remote");
    return captions;
}

const QStringList& accuracyCaptions()
{
    // Built once on the first call and shared by every row and by ModeCaption.
    static const QStringList captions{QStringLiteral("Low"), QStringLiteral("Middle"), QStringLiteral("High"),
                                      QStringLiteral("Very High")};
    return captions;
}

QComboBox* makeCombo(QWidget* parent, const QString& objectName, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->addItems(items);
    // The dialog is narrow: the combos yield width to the captions beside them.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kComboContentsLength);
    return combo;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& objectName,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(alignment);
    return label;
}

} // namespace

SettingsWindow::SettingsWindow(CalculateSetting initial, bool withStreets, QWidget* parent)
    : QDialog(parent), setting(initial), showStreets(withStreets)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Settings of calculation"));
    // The window cannot be resized, so its height depends on whether the street grid is shown.
    setFixedSize(kWidth, showStreets ? kHeightWithStreets : kHeightWithoutStreets);

    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    buildOptions(options);
    layout->addLayout(options);

    const qint32 flopMode = setting.mode[Flop];
    // The starting state comes from the stored flop mode. Compression is enabled for algorithm
    // Local A1, abstraction for stored mode numbers in the CFRM range.
    enableFlopOptions(CalculateSetting::AlgorithmOf(flopMode) == kLocalA1,
                      flopMode >= kFirstCfrmFlopMode && flopMode <= kLastCfrmFlopMode);
    if (showStreets)
        layout->insertLayout(0, buildStreetRows());

    linearModeText_ = makeLabel(this, QString(), QStringLiteral("linearModeText"));
    linearModeText_->setWordWrap(true);
    layout->addWidget(linearModeText_);
    layout->addStretch();
    // Called once by hand, before the slider's signal is connected, so the text shows the stored
    // share from the start.
    ChangeSlider(linearMode_->value());

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(linearMode_, &QSlider::valueChanged, this, &SettingsWindow::ChangeSlider);
    connect(ok, &QPushButton::clicked, this, &SettingsWindow::PushOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, so the stored level shows even where a flop algorithm reset the combo to "None".
    compression_->setCurrentIndex(setting.compressionLevel);
}

void SettingsWindow::buildOptions(QGridLayout* grid)
{
    loadNextStreet_ = makeCombo(this, QStringLiteral("loadNextStreet"),
                                {QStringLiteral("None"), QStringLiteral("Strategy")});
    loadNextStreet_->setCurrentIndex(setting.loadNextStreet);
    grid->addWidget(makeLabel(this, QStringLiteral("Load next street info"), QStringLiteral("loadNextStreetCaption")),
                    0, 0);
    grid->addWidget(loadNextStreet_, 0, 1);

    compressionCaption_ = makeLabel(this, QStringLiteral("Use flops compressions"), QStringLiteral("compressionCaption"));
    compression_ = makeCombo(this, QStringLiteral("compressionLevel"),
                             {QStringLiteral("None"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("x4")});
    grid->addWidget(compressionCaption_, 1, 0);
    grid->addWidget(compression_, 1, 1);

    abstractionCaption_ = makeLabel(this, QStringLiteral("Abstraction"), QStringLiteral("abstractionCaption"));
    abstraction_ = makeCombo(this, QStringLiteral("abstractionLevel"),
                             {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large"),
                              QStringLiteral("Perfect")});
    abstraction_->setCurrentIndex(setting.abstractionLevel);
    grid->addWidget(abstractionCaption_, 2, 0);
    grid->addWidget(abstraction_, 2, 1);

    numCPU_ = new QSpinBox(this);
    numCPU_->setObjectName(QStringLiteral("numCPU"));
    numCPU_->setAlignment(Qt::AlignCenter);
    // The upper bound depends on the machine. QSpinBox clamps the stored value, so a stored 16 on
    // a machine with 8 threads shows 8, and Ok saves 8.
    numCPU_->setRange(1, QThread::idealThreadCount());
    numCPU_->setValue(setting.numCPU);
    grid->addWidget(makeLabel(this, QStringLiteral("Use # of CPU Cores"), QStringLiteral("numCPUCaption")), 3, 0);
    grid->addWidget(numCPU_, 3, 1);

    linearMode_ = new QSlider(Qt::Horizontal, this);
    linearMode_->setObjectName(QStringLiteral("linearModeDuring"));
    // Percent in steps of 5; the slider spans both grid columns.
    linearMode_->setRange(0, 100);
    linearMode_->setSingleStep(kLinearModeStep);
    linearMode_->setTickInterval(kLinearModeStep);
    linearMode_->setValue(setting.linearModeDuring);
    grid->addWidget(linearMode_, 4, 0, 1, 2);
}

QGridLayout* SettingsWindow::buildStreetRows()
{
    auto* grid = new QGridLayout;
    const char* const headings[] = {"Street", "Calculate", "Accuracy"};
    for (int column = 0; column < 3; ++column)
        grid->addWidget(makeLabel(this, QLatin1String(headings[column]), QString(), Qt::AlignCenter), 0, column);

    const QStringList& accuracies = accuracyCaptions();
    for (int street = Flop; street <= River; ++street) {
        const QString name = QLatin1String(kStreetObjectNames[street]);
        // A reference, so the combos built below land in streets_, where streetOfSender finds them
        // once setting an index fires ChangeType.
        StreetRow& row = streets_[street];
        grid->addWidget(makeLabel(this, QLatin1String(kStreetCaptions[street]), name + QStringLiteral("Caption"),
                                  Qt::AlignCenter),
                        street + 1, 0);
        row.algorithm = makeCombo(this, name + QStringLiteral("Algorithm"), algorithmCaptions(street));
        // Connected before the stored index is set below, so a stored algorithm other than the
        // first already runs ChangeType.
        connect(row.algorithm, qOverload<int>(&QComboBox::currentIndexChanged), this, &SettingsWindow::ChangeType);
        row.accuracy = makeCombo(this, name + QStringLiteral("Accuracy"), accuracies);
        grid->addWidget(row.algorithm, street + 1, 1);
        grid->addWidget(row.accuracy, street + 1, 2);

        row.algorithm->setCurrentIndex(CalculateSetting::AlgorithmOf(setting.mode[street]));
        row.accuracy->setCurrentIndex(CalculateSetting::AccuracyOf(setting.mode[street]));

        // Connected after the stored indices are set, so only the user's changes mark a street as
        // edited.
        const auto markEdited = [this, street] { streets_[street].edited = true; };
        connect(row.algorithm, qOverload<int>(&QComboBox::currentIndexChanged), this, markEdited);
        connect(row.accuracy, qOverload<int>(&QComboBox::currentIndexChanged), this, markEdited);
    }
    return grid;
}

QString SettingsWindow::ModeCaption(int street, qint32 mode)
{
    const QStringList algorithms = algorithmCaptions(street);
    const int algorithm = CalculateSetting::AlgorithmOf(mode);
    const int accuracy = CalculateSetting::AccuracyOf(mode);
    // Checked first: a negative mode means the calculation server, whatever its algorithm part.
    if (mode < 0)
        return QStringLiteral("Calculation server");
    // For example, algorithm 3 on the turn, whose list has three entries, gives "Mode " followed
    // by the number.
    if (algorithm >= algorithms.size())
        return QStringLiteral("Mode ") + QString::number(mode);
    // The remote river entry has no accuracy to add.
    if (street == River && algorithm == kRemote)
        return algorithms[algorithm];
    return algorithms[algorithm] + QLatin1Char(' ') + accuracyCaptions()[accuracy];
}

void SettingsWindow::PushOk()
{
    for (int street = Flop; street <= River; ++street) {
        const StreetRow& row = streets_[street];
        // Only edited streets are rewritten. A mode the combos cannot show, such as a negative
        // server mode, survives unless the user touches its row.
        if (row.edited)
            setting.mode[street] = CalculateSetting::ModeOf(row.algorithm->currentIndex(), row.accuracy->currentIndex());
    }
    setting.numCPU = numCPU_->value();
    setting.loadNextStreet = loadNextStreet_->currentIndex();
    // The combo indices go straight into the setting; the four compression and four abstraction
    // entries fit qint8.
    setting.compressionLevel = qint8(compression_->currentIndex());
    setting.abstractionLevel = qint8(abstraction_->currentIndex());
    setting.linearModeDuring = linearMode_->value();
    accept();
}

void SettingsWindow::ChangeType(int index)
{
    // The street comes from the sender, so one slot serves all three algorithm combos; only the
    // flop's choice touches the flop options.
    const int street = streetOfSender();
    if (showStreets)
        showAccuracyOf(street, index);
    if (street == Flop)
        applyFlopAlgorithm(index);
}

void SettingsWindow::ChangeSlider(int value)
{
    linearModeText_->setText(QStringLiteral("Approximate mode first ") + QString::number(value) +
                             QStringLiteral("% of calculation"));
}

int SettingsWindow::streetOfSender() const
{
    // The null test skips rows never built; with no matching sender the flop is assumed.
    for (int street = Flop; street <= River; ++street) {
        if (streets_[street].algorithm && streets_[street].algorithm == sender())
            return street;
    }
    return Flop;
}

void SettingsWindow::showAccuracyOf(int street, int algorithm)
{
    const StreetRow& row = streets_[street];
    // An index of -1, as a cleared combo has, hides the accuracy combo.
    const bool chosen = row.algorithm->currentIndex() >= 0;
    // A street that had no accuracy (a remote mode) gets the lowest with its first algorithm.
    if (chosen && row.accuracy->currentIndex() < 0)
        row.accuracy->setCurrentIndex(0);
    // The river server has no accuracy to choose; its hidden combo still counts in the mode.
    row.accuracy->setVisible(chosen && !(street == River && algorithm == kRemote));
}

void SettingsWindow::applyFlopAlgorithm(int algorithm)
{
    const bool local = algorithm == kLocalA1;
    // Any algorithm other than Local A1 resets compression to "None" before disabling it, so the
    // disabled combo saves "None" on Ok.
    if (!local)
        compression_->setCurrentIndex(0);
    // Abstraction is enabled only for ESCFR and CSCFR.
    enableFlopOptions(local, algorithm == kEscfr || algorithm == kCscfr);
}

void SettingsWindow::enableFlopOptions(bool compression, bool abstraction)
{
    // Caption and combo change together, so the greyed text matches the disabled control.
    compressionCaption_->setEnabled(compression);
    compression_->setEnabled(compression);
    abstractionCaption_->setEnabled(abstraction);
    abstraction_->setEnabled(abstraction);
}
