#pragma once

#include "engine/preflop/PreflopSolver.h"
#include "model/preflop/PreflopTreeBuffer.h"
#include "model/preflop/PreflopTreeGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The solved flops of a preflop solve, kept for the preflop window to merge. Below the top
// folder each node of the preflop street has a folder named by the node, nested along the
// line from the range chain's last "Play" node on, as the window walks them; the folder of a
// line's closing node gets one file per solved listed flop, named by its cards ("2c7d9h.bin"):
// SituationDescriptionMagic, the zlib stream of the line's flop-tree buffer exactly as the
// window writes it once it has filed the result (with the flop's cards in its header), the
// zlib stream of the flop's postflop strategies in the typed form with that buffer's ids, and
// the description. Its values are the main window's: each player's share of what the pot pays
// out from the flop on, adding up to the pot. Lines whose node names cannot name a folder are
// left out.
class MorvaskFlopFiles {
public:
    // treeBuffer: the request's inflated preflop tree buffer; strategies: the result's preflop
    // strategies block, which the window files before it merges.
    MorvaskFlopFiles(const QByteArray& treeBuffer, const QByteArray& strategies);
    ~MorvaskFlopFiles();
    MorvaskFlopFiles(const MorvaskFlopFiles&) = delete;
    MorvaskFlopFiles& operator=(const MorvaskFlopFiles&) = delete;

    // Writes the files of every solved flop of `solver` (after its Solve) below topFolder,
    // going on past a file that fails, and calls `flopDone` (when set) after each flop,
    // written or not. Lines where fewer than two players in the hand have chips behind have
    // nothing to play on the flop and get no files. The reasons of the failures, empty when
    // none failed.
    QStringList Save(PreflopSolver& solver, const QString& topFolder,
                     const std::function<void()>& flopDone = std::function<void()>());

private:
    QString SaveFlop(const GameNode* flopRoot, const DealtFlop& flop, const SolverResult& result,
                     const QString& topFolder);
    GameNode* AdoptedClosing(const GameNode* flopRoot) const;
    QString LineFolder(const QString& topFolder, const GameNode* closing) const;
    bool WriteFlop(const GameNode* solvedRoot, const GameNode* closing, const DealtFlop& flop,
                   const SolverResult& result, const QString& folder, QString& error);

    PreflopSituationContext context_;
    PreflopTree tree_;
    QString error_;
};
