#pragma once
// The user data store on a PostgreSQL server: one store for a whole office,
// created and brought up to date by zorva-data ("init-store ADDRESS"), and the
// session set-up every connection of the program runs.
//
// Layout: the tables of the user schema (data/schema/user.sql) with the same
// columns in the same order, every name in lower case (the server folds
// unquoted names to it, so the program's statements, written in any letter
// case, find them). TEXT is text, INTEGER bigint, REAL double precision.
// MyValues has two more columns, filled by the server on every save:
// SavedBy (the saving role, current_user) and SavedAt (the time of the save).
// A function foldcase(text) compares enterprise names as the program does
// (NFC, full case folding: "STRASSE" and "Straße" are one name).
//
// Sharing: MyValues and the reference tables are the office's. The report
// tables (the Rpt_ tables the program empties and fills at every report) are
// made again by every connection as temporary tables of the same name, which
// the server finds before the shared ones: two advisers preparing reports at
// the same moment never read each other's rows.
//
// Roles: the store grants its use to the role zorva_advisers (made when the
// user running zorva-data may make roles); an office grants that role to
// each adviser. Optionally, row-level security lets each adviser see and
// change only the enterprises they saved.
//
// Updating keeps every saved row: tables and columns are only added, the
// report tables get the schema's layout, the reference tables the shipped rows.

#include "store/Diagnostics.h"
#include "store/Store.h"
#include "store/Validate.h"

#include <map>
#include <string>
#include <vector>

namespace zorvadata {

// The role the store grants its use to.
inline constexpr const char* kAdvisersRole = "zorva_advisers";

struct ServerStoreOptions {
    enum class RowSecurity { Keep, On, Off };
    RowSecurity rowSecurity = RowSecurity::Keep;
};

// Creates the store's tables on the server named by address (a libpq URI or
// keyword string), or brings them up to date, in one transaction.
bool updateServerStore(const UserSource& src, const std::string& address, const ServerStoreOptions& options,
                       Diagnostics& diags, StoreSummary& summary);

// The tables each connection has to itself (temporary tables).
const std::vector<std::string>& perConnectionTables();

// The statement every connection of the program runs first: the settings the
// translated statements rely on (standard strings, UTF-8, ISO dates), the
// lock wait in milliseconds, and the connection's own report tables.
std::string serverSessionSetup(int lockWaitMs);

// The address as it may be shown or written in a message: a password in it
// (postgresql://user:secret@host/db, password=secret) is left out.
std::string addressWithoutPassword(const std::string& address);

// The spelling of every table and column name of the user store (and of the
// two MyValues columns of the server), keyed by its lower-case form.
const std::map<std::string, std::string>& userStoreSpellings();
// The spelling of one table's column (tables spell some names differently:
// NAICS in the report data, Naics in the title tables); empty when unknown.
std::string userStoreColumnSpelling(const std::string& table, const std::string& column);

} // namespace zorvadata
