#pragma once
// Web addresses of the product: settings of the product, kept in one place.

// Opened after the last level when the DIP switch asks for the book, and by
// the pause menu's book button.
constexpr const char* BOOK_LINK_URL = "https://www.plx-games.example/tbkn/book";
// The engine demo's "more games": a store search for the maker.
constexpr const char* STORE_SEARCH_URL = "https://store.plx-games.example/search?q=plx";
// Every other product's store page; "%s" takes the app code.
constexpr const char* STORE_PAGE_URL = "https://store.plx-games.example/app/%s";
