#pragma once

#include "calc/CalculateSetting.h"
#include "calc/CalculationStream.h"
#include "calc/StreamCalculation.h"
#include "model/formats/SituationContext.h"
#include "support/environment/TemporaryWorkingFolder.h"
#include "support/situations/TreeBufferSupport.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

class QProcess;

// What a worker asked of its dialog, in the order the calls ran.
struct DialogCalls {
    QStringList labels;
    std::vector<int> values;
};

// A progress dialog stand-in that answers the worker's calls by name.
class RecordingDialog : public QDialog {
    Q_OBJECT

public:
    explicit RecordingDialog(DialogCalls& calls) : calls_(calls) {}

public slots:
    void setLabelText(const QString& text) { calls_.labels << text; }
    void setValue(int value) { calls_.values.push_back(value); }

private:
    DialogCalls& calls_;
};

// A script line of the scripted solvers that writes one message.
QString ScriptMessage(qint32 code, qint32 a, qint32 b);
// The 12-byte message or answer at `offset`.
StreamMessage MessageAt(const QByteArray& bytes, int offset);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// The request as a solver read it: session tag, header, settings integers and the tree.
struct ReceivedRequest {
    quint32 tag = 0;
    quint8 header[4] = {};
    std::vector<qint32> settings;
    QByteArray tree;   // inflated
    qint64 end = 0;    // where the request ends in what the solver read
};
// False when `bytes` do not start with a whole request with a header and `settingsCount`
// settings integers.
bool ReadReceivedRequest(const QByteArray& bytes, int settingsCount, ReceivedRequest& request);

// A situation applied on one street (the river unless a test applies another), a result
// for its first child, and the worker harness that runs one calculation the way the window
// does: on a CalculateThread while a recording dialog waits.
class StreamRunFixture : public ::testing::Test {
protected:
    static constexpr int kFirstWaitMs = 1000;
    static constexpr qint64 kAvailableMB = 4321;
    static constexpr float kFiledFrequency = 0.25f;

    static void SetUpTestSuite();
    void SetUp() override;

    void Apply(int street);
    GameNode* root() const { return applied.root; }
    QString resultPath() const { return folder.path() + QStringLiteral("/result.bin"); }
    // A strategies block for the root's first child (pre-order id 1) and one Nash level.
    QByteArray PackedResult() const;
    // Script lines that deliver that block.
    QStringList deliverResult() const;
    bool resultsFiled() const;
    // The tree buffer of the street as a local solver gets it.
    QByteArray StreetTreeBuffer() const;

    struct Outcome {
        bool solved = false;
        QString message;
        DialogCalls dialog;
        bool dialogReleased = false;
    };
    using Runner = std::function<bool(const StreamCalculation::Window&, QString&)>;
    // Runs `runner` on a worker that owns `engine` for the run, as the window's worker does.
    Outcome RunOnWorker(QProcess& engine, const Runner& runner);

    TemporaryWorkingFolder folder;
    SituationContext situation;
    AppliedSituation applied;
    CalculateSetting setting;
    CalculationExchange::Options options;
    bool restoreRequested = false;
    std::atomic<bool> stop{false};
};
