#pragma once

#include <optional>
#include <vector>

#include <QFont>
#include <QWidget>

namespace tolvane {

class TextLabel;

// The small face of the cards' day names.
QFont dayNameFont();

// One figure of the tile row: the value above its label, on a bordered surface.
class StatTile final : public QWidget {
    Q_OBJECT

public:
    StatTile(const QString& label, QWidget* parent = nullptr);

    void setValue(const QString& value);
    TextLabel* valueLabel() const { return m_value; }
    TextLabel* captionLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitValue();

    TextLabel* m_value;
    TextLabel* m_label;
};

// One day of the heat card: a square cell holding the count, shaded by its share of the peak.
class HeatCell final : public QWidget {
    Q_OBJECT

public:
    explicit HeatCell(QWidget* parent = nullptr);

    void setDay(qint64 count, qint64 peak, const QString& dayLabel);
    qint64 count() const { return m_count; }
    // The colour mix toward the warning colour in per cent; none for the plain surface.
    std::optional<int> percent() const { return m_percent; }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count = 0;
    std::optional<int> m_percent;
};

// A row of equal square cells, as tall as one cell is wide.
class HeatRow final : public QWidget {
    Q_OBJECT

public:
    // Between two cells, and between the day names under them.
    static constexpr int spacing = 6;

    explicit HeatRow(QWidget* parent = nullptr);

    void setDays(const std::vector<qint64>& counts, const QStringList& dayLabels);
    const std::vector<HeatCell*>& cells() const { return m_cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int cellSize(int width) const;

    std::vector<HeatCell*> m_cells;
};

// One day of the focus card: the hours above a bar that fills its track from the bottom, and the day.
class FocusColumn final : public QWidget {
    Q_OBJECT

public:
    explicit FocusColumn(QWidget* parent = nullptr);

    void setDay(qint64 minutes, qint64 peak, const QString& dayLabel);
    QString valueText() const { return m_value; }
    QString dayText() const { return m_day; }
    double barHeight() const { return m_barHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    QString m_day;
    double m_barHeight = 0;
};

// One line of a ranking: the name (cut at its end), a bar by count against the top count, and the count.
class RankRow final : public QWidget {
    Q_OBJECT

public:
    explicit RankRow(QWidget* parent = nullptr);

    void setEntry(const QString& name, qint64 count, qint64 peak, bool monospaced);
    QString name() const { return m_name; }
    qint64 count() const { return m_count; }
    bool isMonospaced() const { return m_monospaced; }
    QRectF barRect() const;
    QRectF trackRect() const;
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont nameFont() const;

    QString m_name;
    qint64 m_count = 0;
    qint64 m_peak = 1;
    bool m_monospaced = false;
};

} // namespace tolvane
