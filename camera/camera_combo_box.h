#pragma once

#include <QComboBox>

namespace lensorva {

// The editable camera list. `Change` is raised only by the operator: picking an
// entry or typing into the text field (which leaves no entry selected). Code
// that selects an entry raises nothing.
class TCameraComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCameraComboBox(QWidget* parent = nullptr);

    // Removes every entry and keeps the text field as it was.
    void ClearEntries();

signals:
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
};

} // namespace lensorva
