// SPDX-License-Identifier: GPL-2.0-or-later
// A program that ends at once, linked as the tallux executable or as the
// minimal window is: what loading their libraries costs before main runs.
int main() {
    return 0;
}
