#pragma once

class QAbstractItemView;

// A right click asks for a table's context menu about what the window shows: it must neither
// select the row under the pointer nor move the current row, which would change what the
// window derives from the selection. The view's context-menu request still arrives.
void KeepSelectionOnRightClick(QAbstractItemView* view);
