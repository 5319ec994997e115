#pragma once

#include "PadMapping.h"

#include <QString>

class DataTree;
class Workspace;

/// Imports a PAD file as a new application (or over one of the same name),
/// with its company when that is not listed yet. Preparing reads and checks
/// everything and changes nothing; applying writes the profiles and loads the
/// application as the current one. Whether an application may be replaced is
/// the caller's question; the names pass the checks of new names typed by the
/// user. Errors are FileError with the user's text.
class PadImporter
{
public:
    PadImporter(const DataTree &tree, Workspace &workspace);

    struct Plan
    {
        PadImport import;
        /// The application to write: the PAD's program name, or the name asked for.
        QString applicationName;
        /// The listed application of that name (letter case ignored), or empty.
        QString replaces;
        /// The company the application names: the listed one of the PAD's
        /// company name, or that name when it is to be added. Empty when the
        /// PAD file names no company.
        QString companyName;
        bool newCompany = false;
    };

    /// Reads the file and checks the names. `applicationName`, when given,
    /// replaces the PAD's program name.
    Plan prepare(const QString &path, const QString &applicationName = {});
    Plan prepare(const PadDocument &document, const QString &applicationName = {});

    /// Writes what `plan` says: adds the company (with the PAD's fields) when it
    /// is new, creates the application or sets the imported fields of the one it
    /// replaces (its local paths and notes stay), saves it and loads it.
    void apply(const Plan &plan);

private:
    const DataTree &m_tree;
    Workspace &m_workspace;
};
