#pragma once

#include "model/formats/NodeInfo.h"
#include "model/tree/GameNode.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTableWidget;

// The figures of one row of an alternatives table.
struct ActionFigures {
    double absolute = 0;   // percent of the hands' reach
    double played = 0;     // percent
    double ev = 0;
};

// An action of a decision with its record, as the tables, the hand tooltip and the CSV
// export read it; actions without a record are left out of such a list.
struct ActionRecord {
    QString name;
    const NodeInfo* record = nullptr;
};

// An action's name as the tables show it: without "Player1 " and "Player2 ".
QString ShortActionName(QString name);

// A figure as the hand tables write it; a value that is not a number is left empty.
QString FigureText(double value, int decimals);
// An EV with 3 decimals, "+" in front when positive; empty when not a finite number.
QString SignedEvText(double ev);

// Fills one row per hand of `hands` in a cards table: the hand (drawn by the hand
// delegate), its reach and its frequency in percent, its EV. Sorting is off while the rows
// are written and on again afterwards; the first row is then selected.
void FillCardRows(QTableWidget* table, const std::vector<int>& hands, const NodeInfo& result);

// Fills one row per action of the decision that led into `node`; actions without a result
// leave their row empty. The first item of a row holds the action's node.
void FillAlternatives(QTableWidget* table, const GameNode* node,
                      const std::function<ActionFigures(const NodeInfo&)>& figuresOf);

// The cards table as its CSV export holds it: a head row, then per hand of `hands` its cards,
// its reach in `shown` and, for every action, its frequency, equity and EV.
std::vector<QStringList> CardsCsvRows(const NodeInfo& shown, const std::vector<ActionRecord>& actions,
                                      const std::vector<int>& hands);
