// Anchor for the test-support library; the helpers are mostly header-only.
