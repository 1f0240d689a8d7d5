#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace tolvane {

// A list of rows of one height that may hold any number of them (100,000 rules, say): it is as tall as all
// its rows, but row widgets exist only for the rows in view, a few beyond, the first and the last, and the
// row holding the keyboard focus with its two neighbours, so Tab and Shift+Tab walk the rows in reading order
// and the focus never loses its row. Scrolled out of view, a row's widget is hidden and shown again for
// another row. The widgets are the list's children in row order, so the Tab order and a screen reader's
// reading order are the rows' order.
//
// Rows stand as far apart as a row's height, the last row may be shorter (a row without its rule below). A
// widget is at most QWIDGETSIZE_MAX (16,777,215) pixels tall: some 370,000 rows of 45 pixels, more than a
// state file holds.
//
// With the focus in a row, Home and End move it to the same control of the first and the last row, PageUp
// and PageDown a page of rows up or down, the list scrolling with it, as in a list view.
class PooledList : public QWidget {
    Q_OBJECT
public:
    using MakeRow = std::function<QWidget*(QWidget* parent)>;
    // Shows the row at `index` in `row` (a widget made by MakeRow, shown or hidden).
    using ShowRow = std::function<void(QWidget* row, qsizetype index)>;
    // What names the row at `index` across changes of the list (a rule's id, say).
    using KeyOf = std::function<QString(qsizetype index)>;
    // Where the row that stood at an old index stands now, or -1 when it has gone.
    using Relocate = std::function<qsizetype(qsizetype oldIndex)>;

    // A control of a row, by the row's key and the control's object name: what a drawer, a dialog or the
    // wall remembers to give the focus back to, since by then the row's widget may show another row.
    struct Place {
        QString key;
        QString control;
        qsizetype index = -1; // where the row stood
        bool operator==(const Place&) const = default;
    };

    PooledList(MakeRow make, ShowRow show, KeyOf key, QWidget* parent = nullptr);
    ~PooledList() override;

    qsizetype count() const { return m_count; }
    // The list now holds `count` rows. Each row widget follows its row to where `relocate` says it went, so a
    // row that stays keeps its widget and the focus in it; the focus in a row that went moves as RowFocus
    // says, to `fallback` when no row is left. Every row widget is shown again.
    void setCount(qsizetype count, const Relocate& relocate, QWidget* fallback);
    // The indices that have a row widget now, ascending.
    QList<qsizetype> builtIndices() const;
    // The widget of the row at `index`, or null when it has none now.
    QWidget* rowAt(qsizetype index) const;
    // The row widgets there are now, in row order.
    QList<QWidget*> rows() const;
    // The place of `control`, when it lies in a row.
    std::optional<Place> placeOf(const QWidget* control) const;
    // The control of `place` in the row of its key nearest to where it stood, or, that row gone, in the row
    // that stands there now (the next, as after a deletion, or the last); the row is built and placed. When
    // the list has no row left, or that row lacks the control: null.
    QWidget* controlAt(const Place& place);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Builds the rows that should have a widget and hides the others, after a scroll, a resize or a move of
    // the focus.
    void updateRows();
    // The part of the list its window shows, in this widget's coordinates.
    QRect shownBand() const;
    // The range of rows that lie in view, with the rows around it.
    std::pair<qsizetype, qsizetype> rowsInView() const;
    qsizetype focusedIndex() const;
    qsizetype indexOfKey(const QString& key, qsizetype near) const;
    // The row at `index`, built and placed (while the focus is not in it, until the next update).
    QWidget* buildRow(qsizetype index);
    // Where Home, End, PageUp or PageDown take the focus from the row at `from`; -1 for another key.
    qsizetype stepTarget(qsizetype from, const QKeyEvent* event) const;
    // The focus on to the row at `to`, a control like the focused one; the list scrolls as far as the
    // focus moves when `scrollAlong`, else only as far as it takes to show it.
    void moveFocus(qsizetype from, qsizetype to, bool scrollAlong);
    QAbstractScrollArea* scrollArea() const;
    QWidget* takeSpare();
    void release(QWidget* row);
    void place(QWidget* row, qsizetype index);
    // Row heights from the rows shown; false when unchanged.
    bool measure();
    int extent() const;
    void keepChildOrder();
    void watchScrollAreas();

    MakeRow m_make;
    ShowRow m_show;
    KeyOf m_key;
    qsizetype m_count = 0;
    qsizetype m_building = -1; // a row that is to have a widget though not in view or focused
    std::map<qsizetype, QWidget*> m_built;
    std::vector<QWidget*> m_spare;
    int m_pitch = 0;
    int m_lastHeight = 0;
    bool m_updating = false;
    std::vector<QPointer<QAbstractScrollArea>> m_scrollAreas;
};

} // namespace tolvane
