// app delegate: being written
