/*
 * Collects string rows under a header and prints them as a Markdown table, with every column
 * padded to its widest cell.
 */
#include "Table.h"

#include <algorithm>
#include <cstdio>

Table::Table(std::vector<std::string> header)
{
    rows_.push_back(std::move(header));
}

void Table::AddRow(std::vector<std::string> cells)
{
    // Rows are padded with empty cells or cut to the header's column count, so Print can index
    // every column of every row.
    cells.resize(rows_.front().size());
    rows_.push_back(std::move(cells));
}

std::vector<size_t> Table::ColumnWidths() const
{
    // Columns are at least 3 wide, so the separator gets at least 5 dashes.
    std::vector<size_t> widths(rows_.front().size(), 3);
    for (const auto& row : rows_) {
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    return widths;
}

void Table::Print() const
{
    std::vector<size_t> widths = ColumnWidths();
    for (size_t index = 0; index < rows_.size(); ++index) {
        for (size_t column = 0; column < widths.size(); ++column)
            std::printf("| %-*s ", static_cast<int>(widths[column]), rows_[index][column].c_str());
        std::printf("|\n");
        // Only the header row is followed by the dashed separator line.
        if (index > 0)
            continue;
        for (size_t width : widths)
            std::printf("|%s", std::string(width + 2, '-').c_str());
        std::printf("|\n");
    }
    std::printf("\n");
}
