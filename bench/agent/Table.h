#pragma once

#include <string>
#include <vector>

/// A Markdown table whose columns are padded to line up in a terminal too.
class Table {
public:
    explicit Table(std::vector<std::string> header);
    void AddRow(std::vector<std::string> cells);
    void Print() const;

private:
    std::vector<size_t> ColumnWidths() const;

    std::vector<std::vector<std::string>> rows_; // the header first
};
