#pragma once
// Web addresses of the product: settings of the product, kept in one place.

// Opened after the last level when the DIP switch asks for the book.
constexpr const char* BOOK_LINK_URL = "https://www.plx-games.example/tbkn/book";
