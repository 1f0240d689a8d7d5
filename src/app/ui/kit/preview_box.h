#pragma once

#include <optional>

#include <QWidget>

namespace tolvane {

class TextLabel;

// A full-width note box of small `muted` text on `bg` with a 1 px `border`. Given a monospaced tail it shows
// "匹配预览：" followed by the tail in the monospaced font (and not the text). Texts wrap; always plain text.
class PreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit PreviewBox(const QString& text = QString(), const std::optional<QString>& monospacedTail = std::nullopt,
                        QWidget* parent = nullptr);

    void setText(const QString& text);
    void setMonospacedTail(const std::optional<QString>& tail);
    // What the box shows, as one plain string.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    QString m_text;
    std::optional<QString> m_tail;
};

} // namespace tolvane
