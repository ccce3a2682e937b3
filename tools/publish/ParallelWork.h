#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1) on every core (at most eight threads), each index once, and
// returns when all are done. The importer's pages are documents of their own: each is read
// and parsed on any thread.
void onEveryCore(std::size_t count, const std::function<void(std::size_t)>& work);
