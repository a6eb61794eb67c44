#pragma once

#include "mainwindow/MainWindow.h"
#include "model/settings/SettingsStore.h"
#include "widgets/controls/TableScrool.h"

#include "support/environment/ScriptedUserInterface.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

// A guard that finds no client and must never end the program.
inline PokerClientGuard NoPokerClients()
{
    PokerClientGuard guard;
    guard.runningClients = [] { return QStringList(); };
    guard.exitProcess = [](int code) { ADD_FAILURE() << "the program would end with " << code; };
    return guard;
}

// Every item of a street view names its node, and the node names its item back.
inline void ExpectItemsLinked(QTreeWidget* view)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        GameNode* node = NodeOfItem(*it);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->treeItem, *it);
        EXPECT_EQ((*it)->text(0), node->name);
    }
}

// Starts the main window the way the program does, in a fresh working folder, and answers
// its dialogs through the scripted user interface.
class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        closeWindow();
        CloseSettingsStore();
    }

    TableWindow& start(PokerClientGuard guard = NoPokerClients())
    {
        closeWindow();
        window_ = new TableWindow(std::move(guard));
        topLevel_.reset(window_->scrollArea);   // owns the window
        return *window_;
    }

    void closeWindow()
    {
        topLevel_.reset();
        window_ = nullptr;
    }

    TableWindow& window() const { return *window_; }

    // A fresh window with the flop 2h 3c 5s applied with full ranges, the turn and river
    // cards (7d 8s) waiting.
    static constexpr std::array<int, 5> kAppliedBoard = {0, 7, 14, 21, 28};
    TableWindow& applyFlop()
    {
        TableWindow& table = start();
        std::copy(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards);
        table.PushApplySituation();
        return table;
    }

    template <typename T> T* named(const QString& name) const
    {
        T* widget = window_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QRadioButton* streetButton(int street) const
    {
        return named<QRadioButton>(QStringLiteral("streetButton%1").arg(street));
    }
    QTreeWidget* view(int street) const { return named<QTreeWidget>(QStringLiteral("tree%1").arg(street)); }

    // The labels of a street view, in item order.
    QStringList itemTexts(int street) const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(view(street)); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    // Saves the situation on show through "Save" into the working folder; its path.
    QString saveSituation(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        ui.fileAnswers.push_back(path);
        window_->PushSave();
        return path;
    }

    // The control of the window with this text at this place, or null.
    QWidget* placed(const QString& text, const QRect& geometry) const
    {
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            if (widget->parentWidget() != window_ || widget->geometry() != geometry)
                continue;
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            if ((label && label->text() == text) || (button && button->text() == text))
                return widget;
        }
        return nullptr;
    }

    TemporaryWorkingFolder folder;
    ScriptedUserInterface ui;

private:
    TableWindow* window_ = nullptr;
    std::unique_ptr<QWidget> topLevel_;
};
