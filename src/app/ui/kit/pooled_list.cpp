#include "ui/kit/pooled_list.h"

#include "ui/kit/quiet_build.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/row_focus.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace tolvane {
namespace {

// Rows built beyond each edge of the view, so a small scroll or a move of the list shows built rows at once.
constexpr qsizetype overscan = 4;

// The height a vertical layout would give the row.
int layoutHeight(const QWidget* row)
{
    const int hint = std::max(row->sizeHint().height(), row->minimumSizeHint().height());
    return std::max(std::min(hint, row->maximumHeight()), row->minimumHeight());
}

} // namespace

PooledList::PooledList(MakeRow make, ShowRow show, KeyOf key, QWidget* parent)
    : QWidget(parent)
    , m_make(std::move(make))
    , m_show(std::move(show))
    , m_key(std::move(key))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            updateRows();
    });
}

PooledList::~PooledList() = default;

void PooledList::setCount(qsizetype count, const Relocate& relocate, QWidget* fallback)
{
    const QList<QWidget*> before = rows();
    std::map<qsizetype, QWidget*> kept;
    std::vector<QWidget*> gone;
    for (const auto& [index, row] : m_built) {
        const qsizetype now = relocate(index);
        if (now >= 0 && now < count && !kept.contains(now))
            kept.emplace(now, row);
        else
            gone.push_back(row);
    }
    m_count = count;
    m_built = std::move(kept);
    // The rows that stay show their row in their new place before the focus may move to one of them.
    for (const auto& [index, row] : m_built)
        m_show(row, index);
    measure();
    for (const auto& [index, row] : m_built)
        place(row, index);
    RowFocus::handOver(before, rows(), fallback);
    for (QWidget* row : gone)
        release(row);
    updateGeometry();
    updateRows();
}

QList<qsizetype> PooledList::builtIndices() const
{
    QList<qsizetype> indices;
    for (const auto& [index, row] : m_built)
        indices.append(index);
    return indices;
}

QWidget* PooledList::rowAt(qsizetype index) const
{
    const auto found = m_built.find(index);
    return found == m_built.end() ? nullptr : found->second;
}

QList<QWidget*> PooledList::rows() const
{
    QList<QWidget*> rows;
    for (const auto& [index, row] : m_built)
        rows.append(row);
    return rows;
}

std::optional<PooledList::Place> PooledList::placeOf(const QWidget* control) const
{
    if (!control || !isAncestorOf(control))
        return std::nullopt;
    for (const auto& [index, row] : m_built) {
        if (row == control || row->isAncestorOf(control))
            return Place{m_key ? m_key(index) : QString(), row == control ? QString() : control->objectName(), index};
    }
    return std::nullopt;
}

QWidget* PooledList::controlAt(const Place& place)
{
    if (m_count == 0)
        return nullptr;
    qsizetype index = indexOfKey(place.key, place.index);
    if (index < 0)
        index = std::clamp(place.index, qsizetype(0), m_count - 1);
    QWidget* row = buildRow(index);
    if (!row || place.control.isEmpty())
        return row;
    QWidget* control = row->findChild<QWidget*>(place.control);
    return control ? control : row;
}

// Looked for outwards from where the row stood: it is usually still there, and of rows that share a key
// (an imported list may repeat an id) the nearest is the one meant.
qsizetype PooledList::indexOfKey(const QString& key, qsizetype near) const
{
    if (!m_key || key.isEmpty() || m_count == 0)
        return -1;
    near = std::clamp(near, qsizetype(0), m_count - 1);
    for (qsizetype distance = 0; near - distance >= 0 || near + distance < m_count; ++distance) {
        if (near + distance < m_count && m_key(near + distance) == key)
            return near + distance;
        if (distance > 0 && near - distance >= 0 && m_key(near - distance) == key)
            return near - distance;
    }
    return -1;
}

QWidget* PooledList::buildRow(qsizetype index)
{
    m_building = index;
    updateRows();
    m_building = -1;
    return rowAt(index);
}

QSize PooledList::sizeHint() const
{
    int width = 0;
    for (const auto& [index, row] : m_built)
        width = std::max(width, row->sizeHint().width());
    return {width, extent()};
}

QSize PooledList::minimumSizeHint() const
{
    int width = 0;
    for (const auto& [index, row] : m_built)
        width = std::max({width, row->minimumSizeHint().width(), row->minimumWidth()});
    return {width, extent()};
}

bool PooledList::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        watchScrollAreas();
        updateRows();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        updateRows();
        break;
    default:
        break;
    }
    return handled;
}

bool PooledList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        updateRows();
    return QWidget::eventFilter(watched, event);
}

// The keys reach the list when the focused control of a row leaves them; the scroll area around would
// otherwise take PageUp and PageDown and scroll away from the focus.
void PooledList::keyPressEvent(QKeyEvent* event)
{
    const qsizetype from = focusedIndex();
    const qsizetype to = from < 0 ? -1 : stepTarget(from, event);
    if (to < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    moveFocus(from, to, event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown);
    event->accept();
}

qsizetype PooledList::stepTarget(qsizetype from, const QKeyEvent* event) const
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_count == 0)
        return -1;
    const QAbstractScrollArea* area = scrollArea();
    const int pageHeight = area ? area->viewport()->height() : shownBand().height();
    const qsizetype page = m_pitch > 0 ? std::max<qsizetype>(1, pageHeight / m_pitch) : 1;
    switch (event->key()) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return m_count - 1;
    case Qt::Key_PageUp:
        return std::max<qsizetype>(from - page, 0);
    case Qt::Key_PageDown:
        return std::min(from + page, m_count - 1);
    default:
        return -1;
    }
}

void PooledList::moveFocus(qsizetype from, qsizetype to, bool scrollAlong)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // The rows move by as much as the focus, so it stays where it was on the screen until the list ends.
    if (QAbstractScrollArea* area = scrollArea(); area && scrollAlong) {
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(
            int(std::clamp<qint64>(bar->value() + qint64(to - from) * m_pitch, bar->minimum(), bar->maximum())));
    }
    QWidget* row = buildRow(to);
    if (!row)
        return;
    QWidget* target = RowFocus::counterpart(row, focused);
    if (!target)
        target = ReadingOrder::next(row, nullptr, true);
    if (target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
}

QAbstractScrollArea* PooledList::scrollArea() const
{
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above))
            return area;
    }
    return nullptr;
}

void PooledList::updateRows()
{
    if (m_updating)
        return;
    m_updating = true;
    // Rows are made and shown another row while hidden: a screen reader hears of a row once it shows, not of
    // each control made or text set in it.
    const QuietBuild quiet;
    if (m_count == 0) {
        for (const auto& [index, row] : m_built)
            release(row);
        m_built.clear();
        m_updating = false;
        return;
    }
    std::vector<qsizetype> wanted{0, m_count - 1};
    // The first and the last row are measured before the rows in view are worked out from their height.
    for (qsizetype index : wanted) {
        if (!m_built.contains(index)) {
            QWidget* row = takeSpare();
            m_built.emplace(index, row);
            m_show(row, index);
        }
    }
    if (measure())
        updateGeometry();
    if (const qsizetype focused = focusedIndex(); focused >= 0) {
        for (qsizetype index : {focused - 1, focused, focused + 1})
            wanted.push_back(index);
    }
    if (m_building >= 0)
        wanted.push_back(m_building);
    const auto [first, last] = rowsInView();
    for (qsizetype index = first; index <= last; ++index)
        wanted.push_back(index);
    std::erase_if(wanted, [this](qsizetype index) { return index < 0 || index >= m_count; });
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    for (auto it = m_built.begin(); it != m_built.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
        } else {
            release(it->second);
            it = m_built.erase(it);
        }
    }
    for (qsizetype index : wanted) {
        if (m_built.contains(index))
            continue;
        QWidget* row = takeSpare();
        m_built.emplace(index, row);
        m_show(row, index);
    }
    keepChildOrder();
    for (const auto& [index, row] : m_built) {
        place(row, index);
        row->show();
    }
    m_updating = false;
}

QRect PooledList::shownBand() const
{
    QRect band = rect();
    for (const QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        band &= QRect(mapFrom(above, QPoint(0, 0)), above->size());
        if (above->isWindow())
            break;
    }
    return band;
}

std::pair<qsizetype, qsizetype> PooledList::rowsInView() const
{
    const QRect band = shownBand();
    if (band.isEmpty() || m_pitch <= 0)
        return {0, -1};
    return {band.top() / m_pitch - overscan, band.bottom() / m_pitch + overscan};
}

qsizetype PooledList::focusedIndex() const
{
    // The window's own: while another window has the keyboard the application has no focus widget, and the
    // row that gets it back when the window is active again must still show its rule.
    const QWidget* focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        return -1;
    for (const auto& [index, row] : m_built) {
        if (row == focused || row->isAncestorOf(focused))
            return index;
    }
    return -1;
}

QWidget* PooledList::takeSpare()
{
    if (m_spare.empty())
        return m_make(this);
    QWidget* row = m_spare.back();
    m_spare.pop_back();
    return row;
}

void PooledList::release(QWidget* row)
{
    row->hide();
    // Found by name only while it shows a row.
    row->setObjectName(QString());
    m_spare.push_back(row);
}

void PooledList::place(QWidget* row, qsizetype index)
{
    const int height = index == m_count - 1 ? m_lastHeight : m_pitch;
    row->setGeometry(0, int(index * m_pitch), width(), height);
}

bool PooledList::measure()
{
    int pitch = m_pitch;
    int lastHeight = m_lastHeight;
    for (const auto& [index, row] : m_built) {
        if (index == m_count - 1)
            lastHeight = layoutHeight(row);
        else
            pitch = layoutHeight(row);
    }
    if (m_count == 1)
        pitch = lastHeight;
    const bool changed = pitch != m_pitch || lastHeight != m_lastHeight;
    m_pitch = pitch;
    m_lastHeight = lastHeight;
    return changed;
}

int PooledList::extent() const
{
    return m_count == 0 ? 0 : int((m_count - 1) * m_pitch) + m_lastHeight;
}

void PooledList::keepChildOrder()
{
    const QObjectList& children = this->children();
    qsizetype previous = -1;
    bool ordered = true;
    for (const auto& [index, row] : m_built) {
        const qsizetype at = children.indexOf(row);
        ordered = ordered && at > previous;
        previous = at;
    }
    if (ordered)
        return;
    for (const auto& [index, row] : m_built)
        row->raise();
}

void PooledList::watchScrollAreas()
{
    std::erase_if(m_scrollAreas, [](const QPointer<QAbstractScrollArea>& area) { return area.isNull(); });
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(above);
        if (!area || std::find(m_scrollAreas.begin(), m_scrollAreas.end(), area) != m_scrollAreas.end())
            continue;
        m_scrollAreas.emplace_back(area);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRows(); });
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRows(); });
        area->viewport()->installEventFilter(this);
    }
}

} // namespace tolvane
