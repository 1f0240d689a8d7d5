#pragma once

#include <optional>
#include <vector>

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace tolvane {

// Lays its items out left to right at their size hints and starts a new row when the next item would pass
// the width; items are centred vertically in their row. An item wider than the width gets a row of its own.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    struct Row {
        QList<int> indices;
        qreal width = 0;
        qreal height = 0;
        bool operator==(const Row&) const = default;
    };

    // The geometry, free of widgets, for any list of item sizes.
    static std::vector<Row> arrange(const QList<QSizeF>& sizes, qreal maxWidth, qreal spacing);
    // The size the items need for a proposed width (none: unlimited).
    static QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> proposedWidth, qreal spacing,
                               std::optional<qreal> lineSpacing);
    // Where each item goes inside `bounds`, in item order.
    static QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing,
                               std::optional<qreal> lineSpacing);

    explicit FlowLayout(QWidget* parent = nullptr, qreal spacing = 8, std::optional<qreal> lineSpacing = {});
    ~FlowLayout() override;

    qreal flowSpacing() const { return m_spacing; }
    void setFlowSpacing(qreal spacing);
    std::optional<qreal> lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(std::optional<qreal> lineSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem*> m_items;
    qreal m_spacing;
    std::optional<qreal> m_lineSpacing;
};

} // namespace tolvane
