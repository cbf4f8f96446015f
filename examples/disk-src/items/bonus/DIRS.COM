DIRS.COM: a stand-in for a reader's utility.
