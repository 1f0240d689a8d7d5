#include "ui/focus/duration_option_list.h"

#include "model/constants.h"
#include "ui/kit/escape_key.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/number_field.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/quiet_build.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace tolvane {

DurationOption::DurationOption(QWidget* parent)
    : KitButton(parent)
    , m_number(new TextLabel(QString(), Typo::mono(12.5), PaletteColor(&Palette::fg), this))
    , m_edit(new IconButton(IconID::Edit, 12, Metrics::iconButtonSmall, this))
    , m_remove(new IconButton(IconID::Trash, 13, Metrics::iconButtonSmall, this))
{
    setObjectName(QStringLiteral("durationOption"));
    m_number->setObjectName(QStringLiteral("durationValue"));
    m_number->setMinimumWidth(22);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setObjectName(QStringLiteral("durationEdit"));
    m_edit->setToolTip(QStringLiteral("编辑"));
    m_remove->setObjectName(QStringLiteral("durationRemove"));
    m_remove->setToolTip(QStringLiteral("删除"));
    // Drawn inside the option but no part of the choice: a screen reader reaching them hears no "selected".
    setAccessibleBesideParent(m_edit);
    setAccessibleBesideParent(m_remove);
    auto* unit = new TextLabel(QStringLiteral("分钟"), Typo::hint(), PaletteColor(&Palette::muted), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(6);
    row->addWidget(m_number);
    row->addWidget(unit);
    row->addWidget(m_edit);
    row->addWidget(m_remove);
    setFixedHeight(Metrics::controlHeight);
    setCheckable(true);
    setStepsByArrows(true);
    connect(m_edit, &IconButton::clicked, this, &DurationOption::toggleEditRequested);
    connect(m_remove, &IconButton::clicked, this, &DurationOption::removeRequested);
}

void DurationOption::display(qint64 value, bool selected, bool editing)
{
    const bool changed = value != m_value || selected != m_selected;
    m_value = value;
    m_selected = selected;
    // Through the checked state, so a screen reader hears the change.
    setChecked(selected);
    m_number->setSourceText(QString::number(value));
    // The same two buttons and the field stand in every chip: each is named by the minutes it acts on.
    updateAccessibleName(m_edit, QStringLiteral("编辑 %1 分钟").arg(value));
    updateAccessibleName(m_remove, QStringLiteral("删除 %1 分钟").arg(value));
    if (editing && !m_field) {
        // Built unheard: the caret move of its first text would reach a screen reader before the focus
        // does, and Orca takes a caret move in a field it then finds focused for a silent focus.
        std::optional<QuietBuild> quiet(std::in_place);
        m_field = new NumberField(int(std::clamp<qint64>(value, INT_MIN, INT_MAX)), int(Constants::minDurationOption),
                                  int(Constants::maxDurationOption), 60, QString(), this);
        m_field->setObjectName(QStringLiteral("durationField"));
        // Not named by the minutes it started from: they change as the user types.
        m_field->lineEdit()->setAccessibleName(QStringLiteral("新时长（分钟）"));
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_field);
        connect(m_field, &NumberField::valueEdited, this, [this](int minutes) { Q_EMIT edited(minutes); });
        // Return and Escape end the editing, as the edit button does, and go back to it: named by the new
        // length, it tells a screen reader what was kept.
        const auto finish = [this] {
            m_edit->setFocus(Qt::OtherFocusReason);
            Q_EMIT toggleEditRequested();
        };
        EscapeKey::closes(m_field, finish);
        connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, finish);
        // Shown at once, not after the layout's queued show, so the focus (and a screen reader with it)
        // arrives in the field as it opens.
        quiet.reset();
        m_field->show();
        m_field->setFocus(Qt::OtherFocusReason);
    } else if (!editing && m_field) {
        m_field->deleteLater();
        m_field->hide();
        m_field = nullptr;
    }
    if (m_field)
        m_field->setValue(int(std::clamp<qint64>(value, INT_MIN, INT_MAX)));
    m_number->setVisible(!m_field);
    if (changed)
        update();
    updateGeometry();
}

void DurationOption::keyPressEvent(QKeyEvent* event)
{
    // A key the editing field let through (Return, Up) is not meant for the chip: it neither chooses it
    // nor steps the choice.
    if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    KitButton::keyPressEvent(event);
}

QSize DurationOption::sizeHint() const
{
    return {layout()->sizeHint().width(), Metrics::controlHeight};
}

QString DurationOption::visibleText() const
{
    return QStringLiteral("%1 分钟").arg(m_value);
}

void DurationOption::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = Metrics::radiusSm;
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(m_selected ? palette.accent : palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(box, radius - 0.5, radius - 0.5);
    if (m_selected) { // a second line just outside the first: a 2 px accent edge
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-1, -1, 1, 1), radius + 0.5, radius + 0.5);
    }
}

DurationOptionList::DurationOptionList(bool stretchesAddButton, QWidget* parent)
    : QWidget(parent)
    , m_chips(new QWidget(this))
    , m_flow(new FlowLayout(m_chips, 8))
    , m_add(new TextButton(QStringLiteral("添加"), ButtonTone::Ghost, true))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_add->setObjectName(QStringLiteral("durationAdd"));
    m_add->setIcon(IconID::Plus);
    m_add->setIconSize(12);
    m_add->setSizePolicy(stretchesAddButton ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* addRow = new QWidget(this);
    auto* addLine = new QHBoxLayout(addRow);
    addLine->setContentsMargins(0, 8, 0, 0);
    addLine->addWidget(m_add);
    if (!stretchesAddButton)
        addLine->addStretch(1);
    m_addRow = addRow;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_chips);
    column->addWidget(m_addRow);
    connect(m_add, &TextButton::clicked, this, &DurationOptionList::addRequested);
}

DurationOption* DurationOptionList::makeOption()
{
    auto* option = new DurationOption(m_chips);
    // By where the chip stands when it asks: a removal takes a chip out of the middle.
    const auto index = [this, option] { return m_options.indexOf(option); };
    connect(option, &DurationOption::clicked, this, [this, index] { Q_EMIT selectRequested(index()); });
    connect(option, &KitButton::stepRequested, this, [this, index](int by) { step(index(), by); });
    connect(option, &DurationOption::toggleEditRequested, this, [this, index] { Q_EMIT toggleEditRequested(index()); });
    connect(option, &DurationOption::edited, this, [this, index](qint64 minutes) { Q_EMIT edited(index(), minutes); });
    connect(option, &DurationOption::removeRequested, this, [this, index] {
        m_removing = index();
        Q_EMIT removeRequested(*m_removing);
        m_removing.reset(); // refused: the chips stay
    });
    m_flow->addWidget(option);
    option->show(); // at once, not after the layout's queued show: it may take the focus now
    return option;
}

void DurationOptionList::display(const std::vector<qint64>& values, qint64 selected,
                                 std::optional<qsizetype> editingIndex)
{
    const auto count = qsizetype(values.size());
    const std::optional<qsizetype> removed = std::exchange(m_removing, std::nullopt);
    // The chip a removal asked for goes itself, so a focused control of it moves to the same control of the
    // chip after it (else before it): another control, which a screen reader tells, not the same one renamed.
    // Other chips go from the end. The add button, hidden once the list is full, hands its focus to the option
    // just added.
    if (m_options.size() > count) {
        const QList<QWidget*> before(m_options.begin(), m_options.end());
        if (removed && count == m_options.size() - 1 && *removed >= 0 && *removed < m_options.size()) {
            m_options.append(m_options.takeAt(*removed)); // taken out last, below
        }
        RowFocus::handOver(before, QList<QWidget*>(m_options.begin(), m_options.begin() + count), m_add);
    }
    while (m_options.size() > count) {
        DurationOption* last = m_options.takeLast();
        last->hide();
        last->deleteLater();
    }
    while (m_options.size() < count)
        m_options.append(makeOption());
    for (qsizetype i = 0; i < count; ++i)
        m_options[i]->display(values[size_t(i)], values[size_t(i)] == selected, editingIndex == i);
    placeTabStop();
    const bool full = count >= Constants::maxDurationOptions;
    if (full && m_add->hasFocus() && !m_options.isEmpty())
        m_options.last()->editButton()->setFocus(Qt::OtherFocusReason);
    m_addRow->setVisible(!full);
    m_flow->invalidate();
}

// The options are one choice, as a row of radio buttons: one stop of the Tab chain (the chosen option, the
// focused one among equal chosen ones, else the first), while every edit and remove button is a stop of
// its own.
void DurationOptionList::placeTabStop()
{
    DurationOption* stop = nullptr;
    for (DurationOption* option : std::as_const(m_options)) {
        if (option->isSelected() && (!stop || option->hasFocus()))
            stop = option;
    }
    if (!stop && !m_options.isEmpty())
        stop = m_options.first();
    for (DurationOption* option : std::as_const(m_options))
        option->setFocusPolicy(option == stop ? Qt::TabFocus : Qt::NoFocus);
}

// An arrow on an option chooses the one before or after it, wrapping; the focus follows once the owner has
// chosen it.
void DurationOptionList::step(qsizetype from, int by)
{
    const qsizetype count = m_options.size();
    if (from < 0 || from >= count || count < 2)
        return;
    const qsizetype to = ((from + by) % count + count) % count;
    const QPointer<DurationOption> stepped(m_options.at(from));
    Q_EMIT selectRequested(to);
    if (stepped && stepped->hasFocus() && to < m_options.size() && m_options.at(to)->isSelected()) {
        m_options.at(to)->setFocus(Qt::TabFocusReason);
        placeTabStop();
    }
}

} // namespace tolvane
