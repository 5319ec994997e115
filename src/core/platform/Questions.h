#pragma once

#include <QString>

#include <functional>

/// The answer to a question with Yes, No and Cancel.
enum class Reply
{
    Yes,
    No,
    Cancel
};

/// Everything the core asks the user and the errors it shows while it works.
/// The window answers with its dialogs, the command line from its options,
/// tests with scripted answers; the core itself never opens a window. Parts
/// that ask more (a submission run) extend this interface, so one object
/// answers every question of the program.
class Questions
{
public:
    virtual ~Questions() = default;

    /// A question with Yes, No and Cancel ("Would you like to save %s?").
    virtual Reply ask(const QString &question) = 0;
    /// Runs one save and tells whether it succeeded; the error of a save that
    /// failed is shown to the user.
    virtual bool attempt(const std::function<void()> &save) = 0;
    /// An error of two lines (the engine files: what failed and the file).
    virtual void showError(const QString &line1, const QString &line2) = 0;
};
