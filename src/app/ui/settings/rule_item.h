#pragma once

#include <optional>

#include <QWidget>

namespace tolvane {

// An explanatory row of the rules and help tabs: an optional neutral badge and a wrapping text, with a
// 1 px `borderSoft` rule below unless showsBorder is false.
class RuleItem : public QWidget {
    Q_OBJECT
public:
    RuleItem(const std::optional<QString>& badge, const QString& text, bool showsBorder = true,
             QWidget* parent = nullptr);

    bool showsBorder() const { return m_showsBorder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsBorder;
};

} // namespace tolvane
