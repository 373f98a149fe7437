#pragma once
// Stands in for a recognizer that could not be set up (no model, no keys): every request
// fails with the reason, and the program goes on with the names it reads from titles.

#include "ocr/ocr_engine.h"
#include "status/status_qt.h"

#include <QString>

namespace ocr {

class UnavailableEngine : public Engine {
public:
    explicit UnavailableEngine(QString reason) : reason(std::move(reason)) {}
    cn::Result<Reading> get_text(const QByteArray &) override { return cn::failure(reason); }

private:
    QString reason;
};

} // namespace ocr
