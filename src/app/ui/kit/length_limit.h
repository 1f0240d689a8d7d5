#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QValidator>

class QLineEdit;

namespace tolvane {

// The most a single-line input takes: what the app keeps of its text. Unlike QLineEdit's own maximum, which
// cuts a paste at the limit without a word (a name cut in the middle, a password hashed from its first part),
// an edit that would make the text longer is refused whole, the text staying as it was, and the owner is told
// so that it can say why. Text set by the program is not checked.
class LengthLimit final : public QValidator {
    Q_OBJECT
public:
    // The longest text any field takes: QLineEdit's own maximum, which every field had before.
    static constexpr qsizetype defaultUnits = 32767;

    // Installs itself on `edit`, replacing its own maximum. `characters` counts user-perceived characters,
    // `units` UTF-16 units; either may be none.
    LengthLimit(QLineEdit* edit, std::optional<qsizetype> characters, std::optional<qsizetype> units);

    void setLimits(std::optional<qsizetype> characters, std::optional<qsizetype> units);
    bool fits(const QString& text) const;
    // Sets the edit's text, whatever its length.
    void setTextUnchecked(const QString& text);
    // An edit that makes the text longer than the limits is refused; one that keeps or shortens a text
    // already longer (set by the program) is taken.
    State validate(QString& input, int& pos) const override;

Q_SIGNALS:
    // An edit was refused for its length (queued: the line edit is still inside the edit).
    void refused();

private:
    QLineEdit* m_edit;
    bool m_unchecked = false;
    qsizetype m_shownUnits = 0;
    std::optional<qsizetype> m_characters;
    std::optional<qsizetype> m_units;
};

} // namespace tolvane
